#pragma once

// Clicks and key presses anywhere on the X display for the step recorder, read as XInput 2 raw
// events on an own connection: nothing is grabbed, so every program keeps its keyboard and
// pointer. The modifiers are followed from the raw key events themselves, so a chord typed
// faster than the events are read is still seen whole. Raw events carry no position: a thread
// of its own asks where the pointer is and which window lies there the moment a press arrives,
// so a user-interface thread that is busy for a while does not place a press where the pointer
// went next.

#include "platform/desktop_input.h"
#include "platform/x11/xcb_connection.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

struct _XCBKeySymbols;

namespace parvello::x11 {

class X11DesktopInput final : public DesktopInputSource {
public:
    // Fails when the server has no XInput 2.
    static Result<std::unique_ptr<X11DesktopInput>> open(const std::string& display = {});
    ~X11DesktopInput() override;

    Status start() override;
    void stop() override;
    int eventDescriptor() const override;
    std::vector<DesktopInput> take() override;
    DesktopWindow activeWindow() override;

private:
    X11DesktopInput(std::unique_ptr<XcbConnection> connection, std::uint8_t opcode);
    Status select(std::uint32_t mask, std::uint32_t* sequence = nullptr);
    unsigned modifiers() const;
    // The reader thread: waits for events and turns them into input.
    void run();
    void read();
    void wake();

    std::unique_ptr<XcbConnection> m_connection;
    std::uint8_t m_opcode;
    _XCBKeySymbols* m_symbols;
    int m_ownProcess;
    // Counts up when input waits in m_inputs; the user-interface thread watches it.
    int m_readyDescriptor = -1;
    // Wakes the reader thread: to end, or to look at events another thread's request queued.
    int m_wakeDescriptor = -1;
    std::atomic<bool> m_ending = false;
    std::atomic<bool> m_listening = false;
    // Events of requests before the last start belong to an earlier recording.
    std::atomic<std::uint32_t> m_startSequence = 0;
    std::atomic<int> m_generation = 0;
    // The reader thread's own.
    int m_seenGeneration = 0;
    // Held modifier keys, by key code: left and right Shift are two keys.
    std::set<std::pair<std::uint32_t, unsigned>> m_heldModifiers;

    std::mutex m_mutex;
    std::deque<DesktopInput> m_inputs;
    std::thread m_thread;
};

} // namespace parvello::x11
