/*
 * Keeps two borrowed sink pointers and answers each request for a sink with the installed one,
 * else the default; with neither set it throws std::logic_error.
 */
#include "MessageSink.h"

#include <stdexcept>

namespace kel::ui {

namespace {
MessageSink* g_installed = nullptr;
MessageSink* g_default = nullptr;
} // namespace

MessageSink::~MessageSink() = default;

MessageSink& messageSink()
{
    if (g_installed)
        return *g_installed;
    if (g_default)
        return *g_default;
    throw std::logic_error("no message sink");
}

MessageSink* setMessageSink(MessageSink* sink)
{
    MessageSink* previous = g_installed;
    g_installed = sink;
    return previous;
}

void setDefaultMessageSink(MessageSink* sink)
{
    g_default = sink;
}

} // namespace kel::ui
