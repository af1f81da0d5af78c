// Tells the service manager how the server stands (sd_notify): ready once it
// listens, stopping once asked to end. Does nothing when the process was not
// started by a service manager that listens ($NOTIFY_SOCKET unset). Any
// thread may call these.
#pragma once

namespace vorel::service {

void NotifyReady();
void NotifyStopping();

}  // namespace vorel::service
