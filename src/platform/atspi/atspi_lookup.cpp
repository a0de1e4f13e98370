/*
 * Answers which control lies under a point, or has the keyboard focus, by walking a program's
 * accessibility tree through libatspi. Both questions run alike: refuse unknown or silenced
 * programs, set the call timeout, find the application by process id, order its windows, search
 * them and describe the control found. A Search object carries the deadline through these steps
 * and remembers whether it was passed. Once that flag is set, whatever was found is dropped, the
 * program is silenced and an error is returned. While the silence lasts, questions about that
 * program return an empty answer at once, not an error.
 */
#include "platform/atspi/atspi_lookup.h"

#include <atspi/atspi.h>
#include <vector>

namespace parvello::atspi {

namespace {

// One call may take half the budget, so a hung program costs at most one and a half.
void limitEachCall(std::chrono::milliseconds limit) {
    // The timeout is libatspi's own setting, not part of a Search, so each question sets it before
    // its first call. A limit of 300 ms allows 150 ms a call; for 1 ms the integer division gives
    // 0, which is raised to 1.
    atspi_set_timeout(int(std::max<std::int64_t>(limit.count() / 2, 1)), int(limit.count()));
}

using Clock = std::chrono::steady_clock;

// How long a program that ran out of time is left alone.
constexpr auto SilenceTime = std::chrono::seconds(10);
// The most controls looked at while searching for the focus: a list of thousands of rows is
// not read to its end.
constexpr int MostControls = 600;
// Bounds the descent in controlAt, so a tree that keeps answering with yet another child still
// comes to an end.
constexpr int MostDepth = 40;
// The characters of a field read to see whether it masks them.
constexpr int ShownTextLength = 64;

struct Unref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;
using Component = std::unique_ptr<AtspiComponent, Unref>;
using StateSet = std::unique_ptr<AtspiStateSet, Unref>;
using TextInterface = std::unique_ptr<AtspiText, Unref>;

// Takes ownership of a string allocated by GLib: copies it and frees the original. Null becomes an
// empty string.
std::string take(gchar* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

} // namespace

// One question's time budget; every call that fails after it ran out counts as a timeout.
struct AtspiLookup::Search {
    Clock::time_point deadline;
    // Once set it stays set for the whole question; the callers read it at the end to choose
    // between an answer and an error.
    bool timedOut = false;

    // The deadline is noticed only when this is called, so loops that ask the program something
    // need it in their conditions.
    bool expired() {
        if (Clock::now() >= deadline)
            timedOut = true;
        return timedOut;
    }
    // True when the call failed; the error is consumed.
    bool failed(GError*& error) {
        // Clearing the error also sets the pointer back to null, which GLib requires before the
        // same variable is passed to another call. The loops below reuse one GError on the
        // strength of this.
        if (!error)
            return false;
        g_clear_error(&error);
        (void)expired();
        return true;
    }
    // A control that gives no state set counts as not having the state.
    bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
        StateSet states(atspi_accessible_get_state_set(accessible));
        return states && atspi_state_set_contains(states.get(), state);
    }
    Accessible application(int processId) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        // Owns the desktop reference for the whole method, so each return releases it; the raw
        // pointer is used only within that time.
        Accessible owned(desktop);
        // Programs come and go; what libatspi kept of the desktop may be old.
        atspi_accessible_clear_cache(desktop);
        GError* error = nullptr;
        const int count = atspi_accessible_get_child_count(desktop, &error);
        if (failed(error))
            return nullptr;
        for (int i = 0; i < count && !expired(); ++i) {
            Accessible app(atspi_accessible_get_child_at_index(desktop, i, &error));
            // One application that fails to answer is passed over, and the search goes on until
            // the deadline.
            if (failed(error) || !app)
                continue;
            const guint pid = atspi_accessible_get_process_id(app.get(), &error);
            if (failed(error))
                continue;
            if (int(pid) == processId) {
                atspi_accessible_clear_cache(app.get());
                return app;
            }
        }
        return nullptr;
    }
    // The program's windows, the active one first.
    std::vector<Accessible> windows(AtspiAccessible* app) {
        std::vector<Accessible> found;
        GError* error = nullptr;
        const int count = atspi_accessible_get_child_count(app, &error);
        if (failed(error))
            return found;
        // Goes from the last child to the first and puts an active window in front of those
        // already found. With children A, B, C and B active, the result is B, C, A.
        for (int i = count - 1; i >= 0 && !expired(); --i) {
            Accessible window(atspi_accessible_get_child_at_index(app, i, &error));
            if (failed(error) || !window)
                continue;
            if (hasState(window.get(), ATSPI_STATE_ACTIVE))
                found.insert(found.begin(), std::move(window));
            else
                found.push_back(std::move(window));
        }
        return found;
    }
    AccessibleControl describe(AtspiAccessible* accessible) {
        AccessibleControl control;
        GError* error = nullptr;
        control.name = take(atspi_accessible_get_name(accessible, &error));
        if (failed(error))
            control.name.clear();
        // The error from the name has been cleared by now, so a control without a readable name
        // can still report its role.
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (failed(error))
            return control;
        control.role = take(atspi_role_get_name(role));
        control.hidesText = role == ATSPI_ROLE_PASSWORD_TEXT;
        // The password role settles the matter without fetching the field's text. If the time is
        // up here, expired() sets timedOut and the caller returns an error, so a control whose
        // text went unchecked for this reason is not handed out.
        if (!control.hidesText && !expired()) {
            if (TextInterface text{atspi_accessible_get_text_iface(accessible)}) {
                const std::string shown =
                    take(atspi_text_get_text(text.get(), 0, ShownTextLength, &error));
                // Every character read must be a mask: "***" hides its text, "**a" does not.
                if (!failed(error))
                    control.hidesText = looksMasked(shown);
            }
        }
        return control;
    }
};

Result<std::unique_ptr<AtspiLookup>> AtspiLookup::open() {
    // atspi_init returns 0 on success and 1 when it was already initialised, so only larger values
    // are failures.
    if (atspi_init() > 1)
        return Error{"The desktop's accessibility bus cannot be reached"};
    // libatspi answers its bus on a context of its own, never on the one the user interface
    // runs on the main thread.
    atspi_set_main_context(g_main_context_new());
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<AtspiLookup>(new AtspiLookup);
}

AtspiLookup::~AtspiLookup() = default;

bool AtspiLookup::isSilenced(int processId) const {
    const auto found = m_silenced.find(processId);
    // An entry is not erased when its time is over; the comparison ends the silence, and a later
    // timeout overwrites the entry.
    return found != m_silenced.end() && Clock::now() < found->second;
}

void AtspiLookup::silence(int processId) {
    m_silenced[processId] = Clock::now() + SilenceTime;
}

Result<std::optional<AccessibleControl>> AtspiLookup::controlAt(ScreenPoint point, int processId,
                                                                std::chrono::milliseconds limit) {
    // Windows that do not tell their process have id 0; there is no program to ask, so the answer
    // is empty.
    if (processId <= 0 || isSilenced(processId))
        return std::optional<AccessibleControl>();
    limitEachCall(limit);
    Search search{Clock::now() + limit};
    std::optional<AccessibleControl> control;
    if (Accessible app = search.application(processId)) {
        for (Accessible& window : search.windows(app.get())) {
            if (search.expired())
                break;
            Component component(atspi_accessible_get_component_iface(window.get()));
            GError* error = nullptr;
            // A window that has no component interface, lies elsewhere or fails to answer is
            // skipped. The first one that contains the point is the only one searched, hence the
            // break at the end of the loop body.
            if (!component ||
                !atspi_component_contains(component.get(), point.x, point.y,
                                          ATSPI_COORD_TYPE_SCREEN, &error) ||
                search.failed(error))
                continue;
            // This empties the window's slot in the vector, which is harmless only because the
            // loop ends in this same round.
            Accessible deepest = std::move(window);
            for (int depth = 0; depth < MostDepth && !search.expired(); ++depth) {
                Component inside(atspi_accessible_get_component_iface(deepest.get()));
                if (!inside)
                    break;
                Accessible child(atspi_component_get_accessible_at_point(
                    inside.get(), point.x, point.y, ATSPI_COORD_TYPE_SCREEN, &error));
                // A control may answer with itself when nothing deeper lies at the point; without
                // the comparison the loop would repeat that question up to MostDepth times.
                if (search.failed(error) || !child || child.get() == deepest.get())
                    break;
                deepest = std::move(child);
            }
            control = search.describe(deepest.get());
            break;
        }
    }
    // Checked after the search, so a control described from a descent that was cut short is not
    // returned as the deepest one.
    if (search.timedOut) {
        silence(processId);
        return Error{"The program did not say in time what is under the pointer"};
    }
    return control;
}

Result<std::optional<AccessibleControl>>
AtspiLookup::focusedControl(int processId, std::chrono::milliseconds limit) {
    if (processId <= 0 || isSilenced(processId))
        return std::optional<AccessibleControl>();
    limitEachCall(limit);
    Search search{Clock::now() + limit};
    std::optional<AccessibleControl> control;
    if (Accessible app = search.application(processId)) {
        std::vector<Accessible> pending = search.windows(app.get());
        // Entries below this index are windows, those from it on are controls. A window that has
        // the focused state itself is not the answer; its children are still searched.
        const std::size_t windows = pending.size();
        // Breadth first within the windows, the active window first, into shown controls only.
        int looked = 0;
        // The vector is both queue and result store and grows during the loop, so it is walked by
        // index: push_back may move its elements. The raw pointer taken below stays valid, because
        // only the owning pointers move.
        for (std::size_t next = 0; next < pending.size() && looked < MostControls; ++next) {
            if (search.expired())
                break;
            AtspiAccessible* accessible = pending[next].get();
            ++looked;
            StateSet states(atspi_accessible_get_state_set(accessible));
            // Leaving out a control that is not showing leaves out everything beneath it too, such
            // as the contents of a hidden page.
            if (!states || !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))
                continue;
            if (next >= windows && atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) {
                control = search.describe(accessible);
                break;
            }
            GError* error = nullptr;
            const int count = atspi_accessible_get_child_count(accessible, &error);
            if (search.failed(error))
                continue;
            // The queue itself is capped as well, so a list with thousands of rows adds children
            // only until 600 entries are waiting or done.
            for (int i = 0; i < count && pending.size() < std::size_t(MostControls); ++i) {
                Accessible child(atspi_accessible_get_child_at_index(accessible, i, &error));
                if (!search.failed(error) && child)
                    pending.push_back(std::move(child));
            }
        }
    }
    if (search.timedOut) {
        silence(processId);
        return Error{"The program did not say in time which field has the keyboard"};
    }
    return control;
}

} // namespace parvello::atspi
