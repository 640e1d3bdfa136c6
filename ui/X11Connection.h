#pragma once

// What the parts that talk to the X server beside Qt share: the display Qt
// uses, replies freed as libxcb wants, atoms looked up in one round trip, and
// waiting for an event with a deadline. Built only with VARLO_HAVE_XCB.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>

namespace varlo
{

// A reply or event of libxcb, which the caller frees with free().
struct XcbFree {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;

// The name of the display Qt's X11 platform uses, which `-display` may have
// chosen instead of DISPLAY; null on any other platform.
const char *QtX11DisplayName();

// Looks up each of `names` into the atom at the same place of `atoms` (as many
// as there are names), asking for all at once; XCB_ATOM_NONE for one the server does not give (with
// `onlyIfExists`, one no client has created).
void InternAtoms(xcb_connection_t *connection, bool onlyIfExists,
                 std::span<const char *const> names, std::span<xcb_atom_t *const> atoms);

// The next event on `connection` that `wanted` accepts, or null once
// `deadline` has passed or the connection has failed; the events before it
// are dropped.
XcbReply<xcb_generic_event_t>
NextXcbEvent(xcb_connection_t *connection, std::chrono::steady_clock::time_point deadline,
             const std::function<bool(const xcb_generic_event_t &event)> &wanted);

} // namespace varlo
