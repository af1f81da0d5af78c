/*
 * Two atomic counters, moved by fetch_add and fetch_sub without a mutex; each rise needs its
 * matching fall before CanUnload turns true.
 */
#include "component/module_state.h"

#include <atomic>

namespace vorel::component::module_state {
namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};

}  // namespace

void ObjectMade() { objects.fetch_add(1); }
void ObjectGone() { objects.fetch_sub(1); }
void Lock() { locks.fetch_add(1); }
void Unlock() { locks.fetch_sub(1); }
bool CanUnload() { return objects.load() == 0 && locks.load() == 0; }

}  // namespace vorel::component::module_state
