#pragma once

// The one way worker threads reach a QObject's thread (the UI thread for windows and controls).
// Every hand-over also passes through a mutex of ours, so that thread checkers see the order
// Qt's own (uninstrumented) event queue already guarantees.

#include "threads/StopEvent.h"

#include <functional>
#include <memory>

class QObject;

namespace ravo {

// Queues `call` on the thread of `target` and returns at once (a posted message). The call is
// dropped if `target` is deleted first; the caller keeps `target` alive until this returns.
void PostToObjectThread(QObject* target, std::function<void()> call);

// Runs `call` at once on the thread of `target`, or queues it there from any other thread.
void RunOnObjectThread(QObject* target, std::function<void()> call);

// Runs `call` on the thread of `target` and waits until it has run: the synchronous send of a
// worker thread to a window. Gives up as soon as `cancel` is set, so a UI thread that is
// stopping the worker while the call waits in its queue cannot deadlock; a call given up
// before it started never runs. Returns true when the call ran to its end. Called on the
// target's own thread, it runs the call directly.
bool CallOnObjectThread(QObject* target, std::function<void()> call,
                        const std::shared_ptr<StopEvent>& cancel);

}  // namespace ravo
