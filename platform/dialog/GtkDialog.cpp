// Cast checks would call into GObject through link-time symbols; every GTK entry point here is
// looked up at run time instead.
#define G_DISABLE_CAST_CHECKS
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/dialog/Dialog.h"

namespace plat::dlg {

namespace {

// The entry points the form uses, looked up in the GTK library and the libraries it loads.
#define SELV_GTK_FUNCTIONS(X)                                                                          \
  X(gtk_disable_setlocale) X(gtk_init_check) X(gtk_window_new) X(gtk_window_set_title)                   \
  X(gtk_window_set_resizable) X(gtk_window_set_position) X(gtk_window_set_transient_for) X(gtk_fixed_new) \
  X(gtk_fixed_put) X(gtk_container_add) X(gtk_widget_set_size_request) X(gtk_frame_new)                  \
  X(gtk_frame_set_label_widget) X(gtk_radio_button_new_with_label_from_widget)                           \
  X(gtk_check_button_new_with_label) X(gtk_label_new) X(gtk_button_new_with_label)                       \
  X(gtk_combo_box_text_new) X(gtk_combo_box_text_append_text) X(gtk_combo_box_text_remove_all)           \
  X(gtk_combo_box_get_active) X(gtk_combo_box_set_active) X(gtk_toggle_button_get_active)                \
  X(gtk_toggle_button_set_active) X(gtk_widget_set_sensitive) X(gtk_widget_get_sensitive)                \
  X(gtk_widget_show_all) X(gtk_widget_destroy) X(gtk_main) X(gtk_main_quit) X(gtk_main_level)            \
  X(gtk_events_pending) X(gtk_main_iteration) X(gtk_message_dialog_new) X(gtk_dialog_add_button)         \
  X(gtk_dialog_run) X(gtk_dialog_response) X(gtk_dialog_get_widget_for_response)                        \
  X(gtk_widget_get_accessible) X(g_signal_connect_data) X(g_timeout_add) X(g_source_remove)             \
  X(g_set_application_name) X(atk_action_do_action) X(atk_selection_add_selection)                      \
  X(gtk_widget_set_can_default) X(gtk_window_set_default) X(gtk_widget_activate)

// One function pointer for each name in SELV_GTK_FUNCTIONS, typed from GTK's own declaration.
// decltype only takes the type, so no link-time reference arises. A new GTK call needs its name in
// that list first.
struct Gtk {
#define SELV_GTK_MEMBER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): a declaration, not an expression
  SELV_GTK_FUNCTIONS(SELV_GTK_MEMBER)
#undef SELV_GTK_MEMBER
  bool loaded = false;
  // Set by RunForm once the display has opened; after a failure it stays false, so the next run
  // tries again.
  bool initialised = false;
};

// Loads GTK once per process; it is never unloaded. Returns null with a reason on failure.
Gtk* LoadGtk(std::string& why) {
  // The outcome of the first attempt stands for the whole process: later calls return the same
  // table, or the same failure text.
  static Gtk gtk;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // dlsym on this handle also searches the libraries GTK depends on, which is how the GLib and
    // ATK names in the list are found.
    void* lib = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
      const char* e = dlerror();
      failure = e ? e : "libgtk-3.so.0 could not be loaded";
    } else {
      bool ok = true;
// Every name is looked up even after a miss, but the first missing one is reported. A single miss
// leaves loaded false, so a partly filled table is not handed out.
#define SELV_GTK_LOOKUP(name)                                           \
  gtk.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));    \
  if (!gtk.name && ok) {                                                \
    ok = false;                                                         \
    failure = std::string("libgtk-3.so.0 has no ") + #name;             \
  }
      SELV_GTK_FUNCTIONS(SELV_GTK_LOOKUP)
#undef SELV_GTK_LOOKUP
      gtk.loaded = ok;
    }
  }
  if (!gtk.loaded) {
    why = failure;
    return nullptr;
  }
  return &gtk;
}

// Absolute positions of the form's table are in the pixels of a small system font; GTK's
// themes draw larger controls, so the table is scaled.
constexpr double kScaleX = 1.5;
constexpr double kScaleY = 1.6;
// Adding 0.5 before the cast rounds to the nearest pixel: 9 becomes 13.5 and then 14.
int Sx(int v) { return static_cast<int>(v * kScaleX + 0.5); }  // NOLINT(bugprone-incorrect-roundings): layout sizes are never negative
int Sy(int v) { return static_cast<int>(v * kScaleY + 0.5); }  // NOLINT(bugprone-incorrect-roundings): layout sizes are never negative

class GtkForm;
// Set by Run from before Created until the loop has ended; at other times it is null and the test
// hooks answer false or an empty string.
GtkForm* g_current = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the dialog's one open form, for the test hooks that press its controls

// Passed to GTK as the user data of a control's signals, so that a static handler can find the
// form and the control's index. Its address must therefore stay the same while the widget lives.
struct ControlSlot {
  GtkForm* form = nullptr;
  int index = 0;
  Kind kind = Kind::Label;
  GtkWidget* widget = nullptr;
  // ItemCount and ItemText answer from this copy, so whatever changes the rows must change both it
  // and the GTK list.
  std::vector<std::string> items;  // rows of a drop-down list, as added
};

// Joins the logic to GTK in both directions: the Form overrides change widgets, and the static
// handlers turn GTK signals into FormEvents calls. Changes made by the logic are wrapped in Quiet
// so that they do not return as events. Build comes first, then one Run, which shows the window,
// loops until Close and destroys the window. Ask runs a nested loop inside that one, and test
// ticks go on firing there.
class GtkForm : public Form {
 public:
  // Keeps references, so the function table and the events object must outlive the form.
  GtkForm(Gtk& g, FormEvents& events) : g_(g), events_(events) {}

  void Build(const std::string& title, const FormLayout& layout) {
    window_ = g_.gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_.gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    g_.gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    g_.gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    // The controls lie on this one surface, group boxes included: a frame is drawn around its
    // controls but does not contain them, apart from a title check box.
    GtkWidget* fixed = g_.gtk_fixed_new();
    g_.gtk_widget_set_size_request(fixed, Sx(layout.clientWidth), Sy(layout.clientHeight));
    g_.gtk_container_add(GTK_CONTAINER(window_), fixed);
    Connect(window_, "delete-event", G_CALLBACK(&GtkForm::OnDelete), this);
    Connect(window_, "key-press-event", G_CALLBACK(&GtkForm::OnKey), this);

    // Sized once, before any signal is connected: GTK is given pointers to the elements, and
    // growing the vector later would move them.
    slots_.resize(layout.controls.size());
    GtkWidget* radioGroup = nullptr;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
      const ControlLayout& c = layout.controls[i];
      ControlSlot& s = slots_[i];
      s.form = this;
      s.index = static_cast<int>(i);
      s.kind = c.kind;
      int x = c.left, y = c.top;
      // Table positions are relative to the parent, but the surface needs absolute ones, so the
      // offsets of all ancestors are added. A control at left 10 in a box at left 20 lands at 30,
      // scaled to 45. The chain of parents must end at -1.
      for (int p = c.parent; p >= 0; p = layout.controls[static_cast<size_t>(p)].parent) {
        x += layout.controls[static_cast<size_t>(p)].left;
        y += layout.controls[static_cast<size_t>(p)].top;
      }
      switch (c.kind) {
        case Kind::GroupBox: s.widget = g_.gtk_frame_new(c.caption.empty() ? nullptr : c.caption.c_str()); break;
        case Kind::TitleCheckBox:
          s.widget = g_.gtk_check_button_new_with_label(c.caption.c_str());
          Connect(s.widget, "toggled", G_CALLBACK(&GtkForm::OnToggled), &s);
          break;
        case Kind::RadioButton:
          s.widget = g_.gtk_radio_button_new_with_label_from_widget(
              radioGroup ? GTK_RADIO_BUTTON(radioGroup) : nullptr, c.caption.c_str());
          // The next radio button joins the group through this one; the first is given null and
          // starts the group.
          radioGroup = s.widget;
          Connect(s.widget, "toggled", G_CALLBACK(&GtkForm::OnToggled), &s);
          break;
        case Kind::DropDownList:
          s.widget = g_.gtk_combo_box_text_new();
          Connect(s.widget, "changed", G_CALLBACK(&GtkForm::OnComboChanged), &s);
          break;
        case Kind::Label: s.widget = g_.gtk_label_new(c.caption.c_str()); break;
        case Kind::Button:
          s.widget = g_.gtk_button_new_with_label(c.caption.c_str());
          Connect(s.widget, "clicked", G_CALLBACK(&GtkForm::OnClicked), &s);
          break;
      }
      if (c.kind == Kind::TitleCheckBox && c.parent >= 0) {
        // The frame places its own label, so size and position from the table are not used here.
        // The parent must be a group box that comes earlier in the table, or its widget does not
        // exist yet.
        g_.gtk_frame_set_label_widget(GTK_FRAME(slots_[static_cast<size_t>(c.parent)].widget), s.widget);
        continue;
      }
      // -1 leaves that dimension at the widget's natural size, so a control may fix its width
      // alone.
      if (c.width > 0 || c.height > 0)
        g_.gtk_widget_set_size_request(s.widget, c.width > 0 ? Sx(c.width) : -1, c.height > 0 ? Sy(c.height) : -1);
      g_.gtk_fixed_put(GTK_FIXED(fixed), s.widget, Sx(x), Sy(y));
    }
    // An index of -1, or one that is not a button, gives null and the form has no default. GTK
    // wants the widget marked as able to be the default before it is made so.
    if (ControlSlot* ok = ButtonSlot(layout.defaultButton)) {
      g_.gtk_widget_set_can_default(ok->widget, TRUE);
      g_.gtk_window_set_default(GTK_WINDOW(window_), ok->widget);
    }
    cancel_ = ButtonSlot(layout.cancelButton);
  }

  RunResult Run(const TestRun* test) {
    // Set before Created, so the test hooks already reach the form from inside that call.
    g_current = this;
    events_.Created(*this);
    // Created may have called Close; there was no loop to quit then, so the flag is what keeps the
    // window from being shown.
    if (!closed_) {
      g_.gtk_widget_show_all(window_);
      if (test) StartTest(*test);
      if (!closed_) {
        inLoop_ = true;
        g_.gtk_main();
        inLoop_ = false;
      }
    }
    // A pending tick holds a pointer to this form, so it is removed before the window and the form
    // go.
    StopTest();
    g_current = nullptr;
    g_.gtk_widget_destroy(window_);
    window_ = nullptr;
    // Let the window really go before the game opens its own.
    while (g_.gtk_events_pending()) g_.gtk_main_iteration();
    return timedOut_ ? RunResult::TimedOut : RunResult::Closed;
  }

  // Form
  void SetCaption(const std::string& text) override {
    // Kept for FormCaption, as the function table has no call that reads a title back.
    caption_ = text;
    g_.gtk_window_set_title(GTK_WINDOW(window_), text.c_str());
  }
  void SetEnabled(int control, bool on) override {
    if (ControlSlot* s = Slot(control)) g_.gtk_widget_set_sensitive(s->widget, on);
  }
  void ClearItems(int control) override {
    ControlSlot* s = List(control);
    if (!s) return;
    // Emptying a list with a selected row makes GTK emit "changed"; the guard keeps that from the
    // logic.
    Quiet q(*this);
    s->items.clear();
    g_.gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(s->widget));
  }
  void AddItem(int control, const std::string& text) override {
    ControlSlot* s = List(control);
    if (!s) return;
    Quiet q(*this);
    s->items.push_back(text);
    g_.gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(s->widget), text.c_str());
  }
  int ItemCount(int control) override {
    ControlSlot* s = List(control);
    return s ? static_cast<int>(s->items.size()) : 0;
  }
  int ItemIndex(int control) override {
    ControlSlot* s = List(control);
    return s ? g_.gtk_combo_box_get_active(GTK_COMBO_BOX(s->widget)) : -1;
  }
  void SetItemIndex(int control, int row) override {
    ControlSlot* s = List(control);
    if (!s) return;
    Quiet q(*this);
    // A row outside the list clears the selection instead of reaching GTK.
    g_.gtk_combo_box_set_active(GTK_COMBO_BOX(s->widget), row >= 0 && row < ItemCount(control) ? row : -1);
  }
  std::string ItemText(int control, int row) override {
    ControlSlot* s = List(control);
    if (!s || row < 0 || row >= static_cast<int>(s->items.size())) return std::string();
    return s->items[static_cast<size_t>(row)];
  }
  bool Checked(int control) override {
    ControlSlot* s = Toggle(control);
    return s && g_.gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->widget));
  }
  void SetChecked(int control, bool on) override {
    ControlSlot* s = Toggle(control);
    if (!s) return;
    // GTK emits "toggled" during the call, for a radio button also from the one that loses the
    // check; both fall within the guard's lifetime.
    Quiet q(*this);
    g_.gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s->widget), on);
  }
  Answer Ask(const std::string& text, Buttons buttons) override {
    Answer closedAnswer = buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::YesNoCancel ? Answer::Cancel
                                                                                                    : Answer::Ok;
    // After the time limit a new box would wait for an answer that no test step gives any more, so
    // it counts as closed at once.
    if (timedOut_) return closedAnswer;
    GtkMessageType type = buttons == Buttons::Ok ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
    // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as a
    // format.
    GtkWidget* box = g_.gtk_message_dialog_new(GTK_WINDOW(window_),
                                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", text.c_str());
    g_.gtk_window_set_title(GTK_WINDOW(box), "Selvanoth");
    if (buttons == Buttons::Ok) {
      g_.gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
    } else {
      g_.gtk_dialog_add_button(GTK_DIALOG(box), "_Yes", GTK_RESPONSE_YES);
      g_.gtk_dialog_add_button(GTK_DIALOG(box), "_No", GTK_RESPONSE_NO);
      if (buttons == Buttons::YesNoCancel) g_.gtk_dialog_add_button(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL);
    }
    boxText_ = text;
    // Set before the nested loop starts, because the test steps that answer the box run inside
    // that loop; cleared before the box is destroyed so that no hook meets a dead widget.
    box_ = box;
    int r = g_.gtk_dialog_run(GTK_DIALOG(box));
    box_ = nullptr;
    boxText_.clear();
    g_.gtk_widget_destroy(box);
    switch (r) {
      case GTK_RESPONSE_YES: return Answer::Yes;
      case GTK_RESPONSE_NO: return Answer::No;
      case GTK_RESPONSE_CANCEL: return Answer::Cancel;
      case GTK_RESPONSE_OK: return Answer::Ok;
      // Esc, the close button and the time limit's delete response arrive here, as they match no
      // button.
      default: return closedAnswer;
    }
  }
  void Close() override {
    // The flag covers a call from Created, when no loop runs yet; once in the loop, gtk_main_quit
    // lets gtk_main return to Run.
    closed_ = true;
    if (inLoop_) g_.gtk_main_quit();
  }

  // Test steps.
  bool Press(int control) {
    ControlSlot* s = Slot(control);
    // An open box is modal over the form, so a press that a user could not make is refused here as
    // well.
    if (!s || box_) return false;
    AtkObject* a = g_.gtk_widget_get_accessible(s->widget);
    return a && g_.atk_action_do_action(reinterpret_cast<AtkAction*>(a), 0);
  }
  bool Select(int control, int row) {
    ControlSlot* s = List(control);
    if (!s || box_) return false;
    AtkObject* a = g_.gtk_widget_get_accessible(s->widget);
    // Made without Quiet, so the selection reaches the logic through OnComboChanged as a user's
    // choice does.
    return a && g_.atk_selection_add_selection(reinterpret_cast<AtkSelection*>(a), row);
  }
  bool AnswerBox(Answer answer) {
    if (!box_) return false;
    int id = answer == Answer::Yes ? GTK_RESPONSE_YES
             : answer == Answer::No ? GTK_RESPONSE_NO
             : answer == Answer::Cancel ? GTK_RESPONSE_CANCEL
                                        : GTK_RESPONSE_OK;
    // Null when the box has no such button, such as Yes in a box with just OK; the step then gets
    // false and can be polled again.
    GtkWidget* b = g_.gtk_dialog_get_widget_for_response(GTK_DIALOG(box_), id);
    if (!b) return false;
    AtkObject* a = g_.gtk_widget_get_accessible(b);
    return a && g_.atk_action_do_action(reinterpret_cast<AtkAction*>(a), 0);
  }
  const std::string& BoxText() const { return boxText_; }
  const std::string& Caption() const { return caption_; }
  bool Enabled(int control) {
    ControlSlot* s = Slot(control);
    return s && g_.gtk_widget_get_sensitive(s->widget);
  }

 private:
  // Holds back events while it lives. A count and not a flag, so guards may nest: the inner one
  // ending does not let events through while the outer one still stands. It works because GTK runs
  // the handlers within the call that makes the change.
  struct Quiet {
    explicit Quiet(GtkForm& f) : f_(f) { ++f_.quiet_; }
    ~Quiet() { --f_.quiet_; }
    GtkForm& f_;
  };

  // data is not owned by the connection; it is the form or one of its slots, and both outlive the
  // window that Run destroys.
  void Connect(GtkWidget* w, const char* signal, GCallback cb, void* data) {
    g_.g_signal_connect_data(w, signal, cb, data, nullptr, static_cast<GConnectFlags>(0));
  }
  // Indexes come from the logic unchecked; null for one out of range makes the callers do nothing
  // or return their empty value.
  ControlSlot* Slot(int control) {
    if (control < 0 || control >= static_cast<int>(slots_.size())) return nullptr;
    return &slots_[static_cast<size_t>(control)];
  }
  // GTK's cast checks are compiled out, so this test of the kind is what keeps a list call from
  // being made on another sort of widget.
  ControlSlot* List(int control) {
    ControlSlot* s = Slot(control);
    return s && s->kind == Kind::DropDownList ? s : nullptr;
  }
  ControlSlot* ButtonSlot(int control) {
    ControlSlot* s = Slot(control);
    return s && s->kind == Kind::Button ? s : nullptr;
  }
  // A radio button is a check button and so a toggle button in GTK, which lets both kinds share
  // the same calls.
  ControlSlot* Toggle(int control) {
    ControlSlot* s = Slot(control);
    return s && (s->kind == Kind::RadioButton || s->kind == Kind::TitleCheckBox) ? s : nullptr;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* f = static_cast<GtkForm*>(data);
    // The logic may refuse, and then the window simply stays open.
    if (f->events_.CloseQuery()) f->Close();
    return TRUE;  // the form is destroyed by Run, never by GTK
  }
  static gboolean OnKey(GtkWidget*, GdkEventKey* ev, gpointer data) {
    auto* f = static_cast<GtkForm*>(data);
    if (ev->keyval == GDK_KEY_Escape && f->cancel_) {
      // A disabled cancel button does nothing, yet the key still counts as handled. Without a
      // cancel button Esc goes on to GTK's own handling, as does Enter, which reaches the default
      // button that way.
      if (f->g_.gtk_widget_get_sensitive(f->cancel_->widget)) f->g_.gtk_widget_activate(f->cancel_->widget);
      return TRUE;
    }
    if (ev->keyval != GDK_KEY_F1) return FALSE;
    f->events_.Help();
    return TRUE;
  }
  static void OnToggled(GtkToggleButton*, gpointer data) {
    auto* s = static_cast<ControlSlot*>(data);
    GtkForm* f = s->form;
    if (f->quiet_) return;
    // A radio group toggles the button it leaves as well; only the one checked is reported.
    if (s->kind == Kind::RadioButton && !f->g_.gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->widget))) return;
    // The slot stays valid even if Clicked closes the form, since the form is freed only after Run
    // returns.
    f->events_.Clicked(s->index);
    f->events_.Changed(s->index);
  }
  static void OnComboChanged(GtkComboBox*, gpointer data) {
    auto* s = static_cast<ControlSlot*>(data);
    if (s->form->quiet_) return;
    // A list reports Changed alone; Clicked belongs to buttons and check marks.
    s->form->events_.Changed(s->index);
  }
  static void OnClicked(GtkButton*, gpointer data) {
    auto* s = static_cast<ControlSlot*>(data);
    if (s->form->quiet_) return;
    s->form->events_.Clicked(s->index);
  }

  // Each poll is a fresh one-shot source: a step that opens a box runs a nested loop, and a
  // source that is being dispatched does not fire again inside it.
  void StartTest(const TestRun& test) {
    // Copied, so the form does not depend on the caller's TestRun while it runs.
    steps_ = test.steps;
    step_ = 0;
    // Without a limit deadline_ stays empty. The steady clock is not moved by changes to the
    // system time.
    if (test.limitSeconds > 0)
      deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(test.limitSeconds);
    testing_ = true;
    ScheduleTick();
  }
  void StopTest() {
    testing_ = false;
    // Zero means that no tick is pending; removing a source that has already ended would make GLib
    // complain.
    if (tick_) g_.g_source_remove(tick_);
    tick_ = 0;
  }
  void ScheduleTick() { tick_ = g_.g_timeout_add(20, &GtkForm::OnTick, this); }
  static gboolean OnTick(gpointer data) {
    auto* f = static_cast<GtkForm*>(data);
    // This source ends when FALSE is returned, so its id is dropped at once.
    f->tick_ = 0;
    if (!f->testing_ || f->closed_) return FALSE;
    // The next tick is set up before the step runs: if the step opens a box, that tick fires in
    // the box's loop and carries the test on.
    f->ScheduleTick();
    if (f->deadline_ && std::chrono::steady_clock::now() > *f->deadline_) {
      // Set before the box is answered, so that any further Ask by the logic returns at once while
      // the form closes.
      f->timedOut_ = true;
      f->testing_ = false;
      if (f->box_) f->g_.gtk_dialog_response(GTK_DIALOG(f->box_), GTK_RESPONSE_DELETE_EVENT);
      f->Close();
      return FALSE;
    }
    if (f->step_ < f->steps_.size()) {
      // A step that opens a box returns only when the box is answered, by later steps that
      // run in the box's loop; it counts as done once they have moved on.
      size_t i = f->step_++;
      // A step that returned false is polled again only if no later step has started. Say step 2
      // opens a box: step_ is 3, and step 3 answers the box, making it 4. When step 2 then
      // returns, 4 is not 3, so it is not repeated.
      if (!f->steps_[i]() && f->step_ == i + 1) f->step_ = i;
    }
    return FALSE;
  }

  Gtk& g_;
  FormEvents& events_;
  GtkWidget* window_ = nullptr;
  // Not null only while Ask waits in its nested loop; the test steps read it to know whether a box
  // is open.
  GtkWidget* box_ = nullptr;
  std::string boxText_, caption_;
  std::vector<ControlSlot> slots_;
  ControlSlot* cancel_ = nullptr;  // the button Esc presses
  int quiet_ = 0;
  // inLoop_ is true just around gtk_main, where quitting has a loop to act on; timedOut_ decides
  // the result of Run.
  bool closed_ = false, inLoop_ = false, timedOut_ = false, testing_ = false;
  std::vector<std::function<bool()>> steps_;
  size_t step_ = 0;
  guint tick_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace

RunResult RunForm(const std::string& title, const FormLayout& layout, FormEvents& events, std::string& why,
                  const TestRun* test) {
  // why is filled in only when this or the display fails; a form that ran leaves it untouched.
  Gtk* g = LoadGtk(why);
  if (!g) return RunResult::NoRuntime;
  if (!g->initialised) {
    // The game's number formats and file texts assume the C locale.
    g->gtk_disable_setlocale();
    // Reports a missing display by returning false, where plain gtk_init would end the process.
    if (!g->gtk_init_check(nullptr, nullptr)) {
      why = "GTK could not open the display";
      return RunResult::NoDisplay;
    }
    g->initialised = true;
    g->g_set_application_name("Selvanoth");
  }
  // Freed on return, after Run has destroyed the window whose signals point into it.
  auto form = std::make_unique<GtkForm>(*g, events);
  form->Build(title, layout);
  return form->Run(test);
}

// The hooks act on the form being run; with none, they fail without touching GTK.
bool PressControl(int control) { return g_current && g_current->Press(control); }
bool SelectRow(int control, int row) { return g_current && g_current->Select(control, row); }
std::string OpenBoxText() { return g_current ? g_current->BoxText() : std::string(); }
bool AnswerOpenBox(Answer answer) { return g_current && g_current->AnswerBox(answer); }
std::string FormCaption() { return g_current ? g_current->Caption() : std::string(); }
bool ControlEnabled(int control) { return g_current && g_current->Enabled(control); }

}  // namespace plat::dlg
