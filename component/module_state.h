// What the module counts to know whether it may be unloaded: the objects
// alive and the class factory's locks. Thread-safe.
#pragma once

namespace vorel::component::module_state {

void ObjectMade();
void ObjectGone();
void Lock();
void Unlock();
// True when no object and no lock is outstanding.
bool CanUnload();

}  // namespace vorel::component::module_state
