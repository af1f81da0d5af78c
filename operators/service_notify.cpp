/*
 * Passes the server's state to systemd through sd_notify, whose result is ignored.
 */
#include "operators/service_notify.h"

#include <systemd/sd-daemon.h>

namespace vorel::service {

void NotifyReady() { sd_notify(0, "READY=1"); }

void NotifyStopping() { sd_notify(0, "STOPPING=1"); }

}  // namespace vorel::service
