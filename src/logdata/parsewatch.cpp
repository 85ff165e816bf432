/*
 * Keeps each thread's watch in a thread-local pointer; a scope saves the previous one and restores
 * it, so scopes nest.
 */
#include "parsewatch.h"

namespace runscope {

namespace {
thread_local ParseWatch *t_watch = nullptr;
}

ParseWatch *ParseWatch::current()
{
    return t_watch;
}

ParseWatchScope::ParseWatchScope(ParseWatch *watch) : m_previous(t_watch)
{
    t_watch = watch;
}

ParseWatchScope::~ParseWatchScope()
{
    t_watch = m_previous;
}

} // namespace runscope
