// The accessible object of a named control: the system's own, with the name and description
// (and, for a status bar, a child per part) answered here.
#include "win/accessible_names.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <utility>

namespace tarvel::win {

namespace {

// Windows tells subclasses apart by procedure and id together, so setting the same pair again
// renews the one there instead of stacking a second.
constexpr UINT_PTR kSubclassId = 0x7A11; // one subclass of ours per control
// The window property that holds a control's names.
constexpr wchar_t kNamesProperty[] = L"TarvelAccessibleNames";

// What a control is called. A status bar's parts are its children.
struct Names {
    // Either may be empty: the system's object then answers for it.
    std::wstring name, description;
    // True only through setStatusPartNames. It switches NamedAccessible from passing children on
    // to the system to answering for them itself.
    bool parts = false;
    // Indexed by part from 0. It may be shorter than the bar has parts: the parts beyond its end
    // have no description.
    std::vector<std::wstring> partDescriptions;
    std::vector<std::wstring> partNames; // where a part shows less than its whole text
    HWND cover = nullptr; // the window over the status bar's last part while it shows
};

// The caller of the accessible method frees the string. An empty text still gives a non-null BSTR,
// so null means out of memory and nothing else.
BSTR copy(const std::wstring &text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// With no array passed the message only returns the count. It is asked afresh each time, so child
// ids follow a bar whose parts change; for a destroyed window it is 0 and no child id is valid.
int partCount(HWND bar) {
    return static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
}

// Wraps the system's object for one window. Without parts only the name and description of the
// control itself can differ from the system's. With parts, child ids 1 to the part count are
// answered here from names_ and the live bar, while CHILDID_SELF still goes mostly to the system.
class NamedAccessible final : public IAccessible, public IOleWindow {
public:
    // Takes over the caller's reference to the system's object without adding one; the destructor
    // releases it.
    NamedAccessible(IAccessible *system, HWND hwnd, const Names &names)
        : system_(system), hwnd_(hwnd), names_(names) {}
    ~NamedAccessible() { system_->Release(); }
    NamedAccessible(const NamedAccessible &) = delete;
    NamedAccessible &operator=(const NamedAccessible &) = delete;

    // IUnknown. Not the system object's IEnumVARIANT: it would list its children, not ours.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
        if (!out) return E_POINTER;
        // Both bases derive from IUnknown, so the cast must name one of them. IUnknown always gets
        // the IAccessible side, as COM compares that pointer to tell whether two interfaces belong
        // to one object.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible *>(this);
            AddRef();
            return S_OK;
        }
        // A reader finds the control's window by it (WindowFromAccessibleObject).
        if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result of the decrement is kept in a local, since references_ is gone once the
        // object is deleted.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetWindow(HWND *window) override {
        if (!window) return E_POINTER;
        *window = hwnd_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
        // Zero says that there is no type information, in keeping with the E_NOTIMPL answers
        // below.
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *,
                                     EXCEPINFO *, UINT *) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
        return system_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override {
        if (!names_.parts) return system_->get_accChildCount(count);
        if (!count) return E_POINTER;
        *count = partCount(hwnd_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **out) override {
        if (!names_.parts) return system_->get_accChild(child, out);
        if (!out) return E_POINTER;
        *out = nullptr;
        const int part = partOf(child);
        if (part < 0) return E_INVALIDARG;
        // The window over the last part has an accessible object of its own, so the reader is
        // handed that one, and its result code, instead of a simple element.
        if (covered(part))
            return AccessibleObjectFromWindow(names_.cover, static_cast<DWORD>(OBJID_CLIENT),
                                              __uuidof(IDispatch), reinterpret_cast<void **>(out));
        return S_FALSE; // a part is a simple element of the bar's
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override {
        if (!name) return E_POINTER;
        // An empty own name falls through to the system's object, which also answers for each
        // child of a control without parts.
        if (isSelf(child) && !names_.name.empty())
            return (*name = copy(names_.name)) ? S_OK : E_OUTOFMEMORY;
        if (!names_.parts || isSelf(child)) return system_->get_accName(child, name);
        const int part = partOf(child);
        if (part < 0) return E_INVALIDARG;
        // A stored whole text wins over what the bar shows. Child 2 is part 1: partNames[1] is
        // used if it exists and is not empty, otherwise the text is read from the bar.
        const auto at = static_cast<std::size_t>(part);
        const std::wstring whole = at < names_.partNames.size() && !names_.partNames[at].empty()
                                       ? names_.partNames[at]
                                       : statusPartText(hwnd_, part);
        return (*name = copy(whole)) ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override {
        // The pattern of the methods below: without parts, or for the bar itself, the system
        // answers. For a part, S_FALSE with a null result means that it has no such property.
        if (!names_.parts || isSelf(child)) return system_->get_accValue(child, value);
        if (value) *value = nullptr;
        return partOf(child) < 0 ? E_INVALIDARG : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override {
        if (!description) return E_POINTER;
        if (isSelf(child) && !names_.description.empty())
            return (*description = copy(names_.description)) ? S_OK : E_OUTOFMEMORY;
        if (!names_.parts || isSelf(child)) return system_->get_accDescription(child, description);
        const int part = partOf(child);
        if (part < 0) return E_INVALIDARG;
        *description = nullptr;
        // A part without an entry has no description, which is no error; an entry that is empty
        // gives an empty string and S_OK.
        if (static_cast<std::size_t>(part) >= names_.partDescriptions.size()) return S_FALSE;
        return (*description = copy(names_.partDescriptions[static_cast<std::size_t>(part)]))
                   ? S_OK
                   : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override {
        if (!names_.parts || isSelf(child)) return system_->get_accRole(child, role);
        if (!role) return E_POINTER;
        if (partOf(child) < 0) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_STATICTEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override {
        if (!names_.parts || isSelf(child)) return system_->get_accState(child, state);
        if (!state) return E_POINTER;
        if (partOf(child) < 0) return E_INVALIDARG;
        state->vt = VT_I4;
        state->lVal = STATE_SYSTEM_READONLY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override {
        if (!names_.parts || isSelf(child)) return system_->get_accHelp(child, help);
        if (help) *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override {
        if (!names_.parts || isSelf(child)) return system_->get_accHelpTopic(file, child, topic);
        if (file) *file = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override {
        if (!names_.parts || isSelf(child))
            return system_->get_accKeyboardShortcut(child, shortcut);
        if (shortcut) *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override {
        return system_->get_accFocus(focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override {
        return system_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override {
        if (!names_.parts || isSelf(child)) return system_->get_accDefaultAction(child, action);
        if (action) *action = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!names_.parts || isSelf(child)) return system_->accSelect(flags, child);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                          VARIANT child) override {
        if (!names_.parts || isSelf(child))
            return system_->accLocation(left, top, width, height, child);
        if (!left || !top || !width || !height) return E_POINTER;
        const int part = partOf(child);
        RECT place{};
        // The part is checked first, so -1 is never sent to the bar as an index.
        if (part < 0 || !SendMessageW(hwnd_, SB_GETRECT, static_cast<WPARAM>(part),
                                      reinterpret_cast<LPARAM>(&place)))
            return E_INVALIDARG;
        // The bar gives client coordinates and a reader expects screen ones. The rectangle is
        // mapped as its two corner points.
        MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT *>(&place), 2);
        *left = place.left;
        *top = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override {
        if (!names_.parts) return system_->accNavigate(direction, start, end);
        if (!end) return E_POINTER;
        // Emptied first, so that an S_FALSE further down leaves the reader a valid VT_EMPTY and
        // not an uninitialised variant.
        VariantInit(end);
        const int count = partCount(hwnd_);
        // Stays -1 for a direction that parts don't have, such as up or down, and so ends in
        // S_FALSE.
        int to = -1;
        if (isSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD)
                to = 0;
            else if (direction == NAVDIR_LASTCHILD)
                to = count - 1;
            else
                return system_->accNavigate(direction, start, end);
        } else {
            const int part = partOf(start);
            if (part < 0) return E_INVALIDARG;
            if (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT) to = part + 1;
            if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT) to = part - 1;
        }
        // With 3 parts, next from child 3 (part 2) gives 3 and previous from child 1 gives -1:
        // both are past an end. The last child of a bar without parts is -1 too.
        if (to < 0 || to >= count) return S_FALSE;
        end->vt = VT_I4;
        // Back from a part index to a child id: part 1 is child 2.
        end->lVal = to + 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *child) override {
        if (!names_.parts) return system_->accHitTest(x, y, child);
        if (!child) return E_POINTER;
        // The converted point is a copy: x and y stay in screen coordinates for the system's call
        // at the end.
        POINT point{x, y};
        ScreenToClient(hwnd_, &point);
        for (int part = 0, count = partCount(hwnd_); part < count; ++part) {
            RECT place{};
            if (SendMessageW(hwnd_, SB_GETRECT, static_cast<WPARAM>(part),
                             reinterpret_cast<LPARAM>(&place)) &&
                PtInRect(&place, point)) {
                child->vt = VT_I4;
                // A covered part is answered by its id as well; get_accChild turns that id into
                // the object of the covering window.
                child->lVal = part + 1;
                return S_OK;
            }
        }
        // The point is in no part, for example on a border or outside the bar, so the system
        // decides.
        return system_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!names_.parts || isSelf(child)) return system_->accDoDefaultAction(child);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    static bool isSelf(const VARIANT &child) {
        // A variant of another type is neither the control nor a part: partOf gives -1 for it as
        // well.
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }
    // The status bar part a child stands for; -1 for none.
    int partOf(const VARIANT &child) const {
        // Child ids start at 1 because 0 is CHILDID_SELF. With 3 parts, 1 to 3 become 0 to 2,
        // while 0 and 4 give -1.
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > partCount(hwnd_)) return -1;
        return static_cast<int>(child.lVal - 1);
    }
    bool covered(int part) const {
        // Only the last part can be covered, and never the only one. Visibility is asked at each
        // call, so the part becomes a simple element again as soon as the cover is hidden or
        // destroyed.
        return names_.cover && part == partCount(hwnd_) - 1 && part > 0 &&
               IsWindowVisible(names_.cover);
    }

    // An owned reference, held until the destructor.
    IAccessible *system_;
    HWND hwnd_;
    Names names_; // a copy: the object may outlive the control in a reader's hands
    // Starts with the creator's reference, which namedProc gives up after handing the object out.
    LONG references_ = 1;
};

// Runs ahead of the control's own procedure. It answers a reader's request for the client object
// with a NamedAccessible and frees the names with the window; the other messages pass through.
LRESULT CALLBACK namedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) {
    auto *names = static_cast<Names *>(GetPropW(hwnd, kNamesProperty));
    // OBJID_CLIENT is negative and only the low 32 bits of lParam count, so it is cut to a LONG
    // before the comparison. Without the cast a zero-extended value would not match in a 64-bit
    // program.
    if (names && message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        IAccessible *system = nullptr;
        // Builds the system's object directly. AccessibleObjectFromWindow would send WM_GETOBJECT
        // and land here again. If this fails, the message goes on to the control and the reader
        // gets the default object.
        if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void **>(&system))) &&
            system) {
            auto *named = new NamedAccessible(system, hwnd, *names);
            const LRESULT answer =
                LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible *>(named));
            // The answer holds its own reference, so the object lives on for as long as a reader
            // uses it. Without this release it would never be deleted.
            named->Release();
            return answer;
        }
    }
    // The last message a window gets, so nothing asks for the names after it. The property goes
    // before the names are deleted and leaves no dangling pointer to find; DefSubclassProc still
    // has to see the message.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &namedProc, kSubclassId);
        RemovePropW(hwnd, kNamesProperty);
        delete names;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Call it on the thread that created the control: SetWindowSubclass does not work across threads.
// For a null control the names are simply freed on return.
void attachNames(HWND control, std::unique_ptr<Names> names) {
    if (!control) return;
    // Named afresh: the new names take the old ones' place.
    delete static_cast<Names *>(GetPropW(control, kNamesProperty));
    // From here the window property owns the names, until they are replaced or WM_NCDESTROY
    // deletes them.
    SetPropW(control, kNamesProperty, names.release());
    SetWindowSubclass(control, &namedProc, kSubclassId, 0);
    // Tells readers to ask again, since an object they already hold keeps its copy of the old
    // names.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace

// An empty name or description leaves that answer to the system. The whole Names is replaced, so
// on a status bar this also drops the parts set by setStatusPartNames.
void setAccessibleName(HWND control, std::wstring name, std::wstring description) {
    auto names = std::make_unique<Names>();
    names->name = std::move(name);
    names->description = std::move(description);
    attachNames(control, std::move(names));
}

// Call it before setStatusPartName: it starts with fresh names, and whole texts stored earlier are
// lost. The bar's own name stays the system's, and a null cover means that no part is ever
// covered.
void setStatusPartNames(HWND statusBar, std::vector<std::wstring> descriptions, HWND cover) {
    auto names = std::make_unique<Names>();
    names->parts = true;
    names->partDescriptions = std::move(descriptions);
    names->cover = cover;
    attachNames(statusBar, std::move(names));
}

// Does nothing until setStatusPartNames or setAccessibleName has attached names. It raises no
// event, so statusPartNameChanged has to follow for a reader to notice. An empty text brings back
// the one the bar shows.
void setStatusPartName(HWND statusBar, int part, std::wstring whole) {
    auto *names = static_cast<Names *>(GetPropW(statusBar, kNamesProperty));
    if (!names || part < 0) return;
    const auto at = static_cast<std::size_t>(part);
    // Entries skipped over stay empty and fall back to the bar's text: storing part 2 first makes
    // 3 entries, with 0 and 1 empty.
    if (names->partNames.size() <= at) names->partNames.resize(at + 1);
    names->partNames[at] = std::move(whole);
}

void statusPartNameChanged(HWND statusBar, int part) {
    // Events carry child ids, so part 0 is announced as child 1.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, statusBar, OBJID_CLIENT, part + 1);
}

std::wstring statusPartText(HWND bar, int part) {
    // The high word of the answer holds the part's drawing style, which would spoil the length.
    const LRESULT length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0));
    // One more character for the null that the bar writes at the end, cut off again below: a text
    // of 5 needs a buffer of 6.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace tarvel::win
