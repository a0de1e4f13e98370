/*
 * Takes PrintScreen, with or without one modifier, as key grabs on the root window and turns its
 * presses into handler calls. The mapping read from the server decides which key codes and masks a
 * grab uses, so it is read before the first grab and again when the keyboard changes. The caller
 * watches the descriptor and calls dispatch(), which drains the waiting events in order and
 * remembers the last release, so that the press after it can be told from auto-repeat.
 * Registrations keep the codes and modifiers they were grabbed with, because giving a grab back
 * needs the same values.
 */
#include "platform/x11/x11_hot_keys.h"

#include <X11/keysym.h>
#include <algorithm>
#include <optional>
#include <utility>

namespace parvello::x11 {

namespace {

// The state of a key event also holds pointer button bits; masking with this keeps a held mouse
// button from spoiling the comparison in keyPressed().
constexpr std::uint16_t ModifierMasks = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                        XCB_MOD_MASK_5;
// The X protocol's error code for a grab that conflicts with another client's.
constexpr std::uint8_t BadAccess = 10;

} // namespace

Result<std::unique_ptr<X11HotKeys>> X11HotKeys::open(const std::string& display) {
    Result<std::unique_ptr<XcbConnection>> connection = XcbConnection::open(display);
    if (!connection)
        return connection.error();
    return std::unique_ptr<X11HotKeys>(new X11HotKeys(std::move(*connection)));
}

// The order of the members matters: the symbol table needs the connection, and readMapping() needs
// both.
X11HotKeys::X11HotKeys(std::unique_ptr<XcbConnection> connection)
    : m_connection(std::move(connection)), m_symbols(xcb_key_symbols_alloc(m_connection->get())),
      m_mapping(readMapping()) {}

X11HotKeys::~X11HotKeys() {
    if (m_connection->isAlive()) {
        for (const Registration& registration : m_registrations)
            ungrab(registration, m_mapping);
        // xcb only queues the ungrab requests; the round trip sends them out before the connection
        // goes away.
        waitForServer();
    }
    xcb_key_symbols_free(m_symbols);
}

// Once the server has answered, it has carried out everything sent before: a key given back is
// free for other programs when the call returns.
void X11HotKeys::waitForServer() {
    // The answer itself is not used. Asking for the focus is just a small request that has a reply
    // to wait for.
    xcb_connection_t* c = m_connection->get();
    XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int X11HotKeys::eventDescriptor() const {
    return xcb_get_file_descriptor(m_connection->get());
}

X11HotKeys::Mapping X11HotKeys::readMapping() const {
    Mapping mapping;
    // The list ends with XCB_NO_SYMBOL. Without a PrintScreen key printKeycodes stays empty, which
    // grab() reports as an error.
    if (XcbPtr<xcb_keycode_t> codes{xcb_key_symbols_get_keycode(m_symbols, XK_Print)})
        for (const xcb_keycode_t* code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
            mapping.printKeycodes.push_back(*code);

    // CapsLock needs no search. If the modifier request below fails, this entry and the default
    // altMask still give a usable mapping.
    std::vector<std::uint16_t> lockMasks = {XCB_MOD_MASK_LOCK};
    xcb_connection_t* c = m_connection->get();
    XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (modifiers) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const int perModifier = modifiers->keycodes_per_modifier;
        bool altFound = false;
        // Shift, Lock and Control are fixed; NumLock, ScrollLock and Alt sit on Mod1-Mod5.
        for (int modifier = 3; modifier < 8; ++modifier) {
            // Index 3 gives 1 << 3 = 8, the mask of Mod1, and index 7 gives 128, the mask of Mod5.
            const auto mask = static_cast<std::uint16_t>(1u << modifier);
            for (int k = 0; k < perModifier; ++k) {
                // The reply is one flat table with perModifier codes for each modifier: with 4 of
                // them, Mod2 (index 4) starts at entry 16. Unused places hold 0 and are skipped.
                const xcb_keycode_t code = codes[modifier * perModifier + k];
                for (int column = 0; code != 0 && column < 4; ++column) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols, code, column);
                    // A mask listed twice would double the number of combinations and so repeat
                    // the same grabs.
                    if ((sym == XK_Num_Lock || sym == XK_Scroll_Lock) &&
                        std::find(lockMasks.begin(), lockMasks.end(), mask) == lockMasks.end())
                        lockMasks.push_back(mask);
                    // The first modifier that carries an Alt key wins; later ones do not replace
                    // it.
                    if ((sym == XK_Alt_L || sym == XK_Alt_R) && !altFound) {
                        mapping.altMask = mask;
                        altFound = true;
                    }
                }
            }
        }
    }
    // Each bit of subset switches one lock mask on. With Lock (2) and Mod2 (16) the combinations
    // are 0, 2, 16 and 18. The 0 is the plain combination that decides in grab() whether the key
    // is ours.
    for (unsigned subset = 0; subset < (1u << lockMasks.size()); ++subset) {
        std::uint16_t combination = 0;
        for (std::size_t i = 0; i < lockMasks.size(); ++i)
            if (subset & (1u << i))
                combination |= lockMasks[i];
        mapping.lockCombinations.push_back(combination);
    }
    return mapping;
}

Status X11HotKeys::registerHotKey(int id, HotKeyChord chord) {
    // An id holds one chord at a time. The old one is given back first, so when the new grab fails
    // the id is left without a key.
    unregisterHotKey(id);
    Registration registration;
    registration.id = id;
    registration.chord = chord;
    if (Status grabbed = grab(registration); !grabbed)
        return grabbed;
    m_registrations.push_back(std::move(registration));
    return Status::success();
}

void X11HotKeys::unregisterHotKey(int id) {
    const auto found = std::find_if(m_registrations.begin(), m_registrations.end(),
                                    [id](const Registration& r) { return r.id == id; });
    if (found == m_registrations.end())
        return;
    ungrab(*found, m_mapping);
    waitForServer();
    m_registrations.erase(found);
}

// Fills in the key codes and modifiers from m_mapping, so that must be current before the call. On
// failure nothing stays grabbed, and the caller must not keep the registration.
Status X11HotKeys::grab(Registration& registration) {
    if (m_mapping.printKeycodes.empty())
        return Error{"no PrintScreen key on the keyboard"};
    registration.keycodes = m_mapping.printKeycodes;
    switch (registration.chord.modifier) {
    case HotKeyModifier::None:
        registration.modifiers = 0;
        break;
    case HotKeyModifier::Alt:
        registration.modifiers = m_mapping.altMask;
        break;
    case HotKeyModifier::Shift:
        registration.modifiers = XCB_MOD_MASK_SHIFT;
        break;
    case HotKeyModifier::Control:
        registration.modifiers = XCB_MOD_MASK_CONTROL;
        break;
    }

    xcb_connection_t* c = m_connection->get();
    struct Attempt {
        xcb_void_cookie_t cookie;
        bool plain;
    };
    // All requests are sent before the first answer is awaited, which saves a round trip for each
    // grab. Two key codes and four lock combinations make eight attempts.
    std::vector<Attempt> attempts;
    for (xcb_keycode_t code : registration.keycodes)
        for (std::uint16_t locks : m_mapping.lockCombinations)
            attempts.push_back(
                {xcb_grab_key_checked(c, 1, m_connection->root(), registration.modifiers | locks,
                                      code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                 locks == 0});
    // The key is ours when its plain combinations are; a lock variant held elsewhere only
    // means the key does nothing while that lock is lit.
    Status result;
    for (const Attempt& attempt : attempts) {
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, attempt.cookie));
        // The loop goes on after a failure so that the answer to each request is collected; result
        // keeps the first error of a plain combination.
        if (!error || !attempt.plain || !result.ok())
            continue;
        if (error->error_code == BadAccess)
            result = Error{HeldElsewhereMessage};
        else
            result = requestError(*m_connection, "a key grab", error.get());
    }
    // Some combinations may have succeeded, so all of them are given back.
    if (!result)
        ungrab(registration, m_mapping);
    return result;
}

// The mapping is a parameter because mappingChanged() has to release grabs made under the old lock
// combinations.
void X11HotKeys::ungrab(const Registration& registration, const Mapping& mapping) {
    // Ungrabbing only ever releases this connection's own grabs.
    for (xcb_keycode_t code : registration.keycodes)
        for (std::uint16_t locks : mapping.lockCombinations)
            xcb_ungrab_key(m_connection->get(), code, m_connection->root(),
                           registration.modifiers | locks);
}

void X11HotKeys::dispatch() {
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection->get())}) {
        // The top bit only marks events sent by another client, so it is masked off to get the
        // type.
        switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
            keyPressed(*reinterpret_cast<xcb_key_press_event_t*>(event.get()));
            break;
        case XCB_KEY_RELEASE: {
            const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event.get());
            m_releasedKey = release->detail;
            m_releaseTime = release->time;
            break;
        }
        case XCB_MAPPING_NOTIFY:
            mappingChanged(reinterpret_cast<xcb_mapping_notify_event_t*>(event.get()));
            break;
        default:
            break;
        }
    }
}

void X11HotKeys::keyPressed(const xcb_key_press_event_t& event) {
    // A release at time 5000 followed by a press of the same key at 5000 is auto-repeat and is
    // dropped; a press at 5001 counts.
    if (event.detail == m_releasedKey && event.time == m_releaseTime)
        return;
    std::uint16_t lockMask = 0;
    for (std::uint16_t locks : m_mapping.lockCombinations)
        lockMask |= locks;
    // With NumLock on Mod2, Shift+PrintScreen arrives with state 1 + 16 = 17. Taking away the lock
    // mask 2 + 16 = 18 leaves 1, which equals the registered Shift.
    const std::uint16_t modifiers = event.state & ModifierMasks & ~lockMask;
    std::optional<int> id;
    for (const Registration& registration : m_registrations)
        if (registration.modifiers == modifiers &&
            std::find(registration.keycodes.begin(), registration.keycodes.end(), event.detail) !=
                registration.keycodes.end())
            id = registration.id;
    // The handler may run a whole capture, so nothing of ours is held across the call.
    if (id && m_handler)
        m_handler(*id);
}

void X11HotKeys::mappingChanged(xcb_mapping_notify_event_t* event) {
    // A change of the pointer buttons does not touch the keys.
    if (event->request != XCB_MAPPING_KEYBOARD && event->request != XCB_MAPPING_MODIFIER)
        return;
    // readMapping() looks codes up in m_symbols, so the table must be refreshed first.
    xcb_refresh_keyboard_mapping(m_symbols, event);
    Mapping mapping = readMapping();
    // Notifications that leave our keys and masks as they were end here, without giving up any
    // grab.
    if (mapping == m_mapping)
        return;
    // The keys moved: give the old grabs back and take the keys where they are now. A key that
    // another program took meanwhile stays unavailable.
    const Mapping old = std::exchange(m_mapping, std::move(mapping));
    std::vector<Registration> registrations = std::move(m_registrations);
    // A moved-from vector has no promised content, so it is emptied before the registrations are
    // added again.
    m_registrations.clear();
    for (Registration& registration : registrations) {
        ungrab(registration, old);
        // grab() replaces the old codes and modifiers with those of the new m_mapping. A
        // registration that fails here is dropped, and its id is then unknown.
        if (grab(registration))
            m_registrations.push_back(std::move(registration));
    }
}

} // namespace parvello::x11
