#pragma once
#include <functional>
#include <string>
#include <vector>

// A native modal form with absolute layout, built from a table of controls, on GTK 3.
// GTK is loaded at run time, so a machine without its runtime can still start the game.
// Controls are named by their index in the table. Text is UTF-8.
namespace plat::dlg {

enum class Kind {
  GroupBox,       // a frame with a text title
  TitleCheckBox,  // a check box that is the title of its parent group box
  RadioButton,    // the radio buttons of one form form one group
  DropDownList,   // a read-only list of rows
  Label,
  Button,
};

struct ControlLayout {
  Kind kind = Kind::Label;
  int parent = -1;  // index of the group box it sits in; -1 for the form
  int left = 0, top = 0, width = 0, height = 0;  // relative to the parent; 0 size = natural
  std::string caption;
};

struct FormLayout {
  int clientWidth = 0, clientHeight = 0;
  std::vector<ControlLayout> controls;
  // The buttons Enter and Esc press, as a dialog's default and cancel buttons; -1 for none. Enter
  // on a button with the focus presses that one.
  int defaultButton = -1;
  int cancelButton = -1;
};

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// What the logic can do with its form. Changes made here never come back as events.
class Form {
 public:
  virtual ~Form() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetEnabled(int control, bool on) = 0;
  virtual void ClearItems(int control) = 0;
  virtual void AddItem(int control, const std::string& text) = 0;
  virtual int ItemCount(int control) = 0;
  virtual int ItemIndex(int control) = 0;  // -1 when no row is selected
  virtual void SetItemIndex(int control, int row) = 0;
  virtual std::string ItemText(int control, int row) = 0;  // empty for a row that does not exist
  virtual bool Checked(int control) = 0;
  virtual void SetChecked(int control, bool on) = 0;
  // A box modal over the form; closing it with Esc or its close button answers No, Cancel or Ok
  // (the last button).
  virtual Answer Ask(const std::string& text, Buttons buttons) = 0;
  // Ends the modal run once the current event is handled.
  virtual void Close() = 0;
};

// What the user does, reported to the logic.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  // The controls exist; the form is not shown yet. Closing here ends the run before it is shown.
  virtual void Created(Form& form) = 0;
  // A button pressed, or a radio button or check box that the user checked (radio) or toggled.
  virtual void Clicked(int control) = 0;
  // The user changed a control's value; comes after Clicked for the same action.
  virtual void Changed(int control) = 0;
  // The window's close button: true lets the form close.
  virtual bool CloseQuery() = 0;
  // F1.
  virtual void Help() = 0;
};

// Test driving: steps run inside the form's event loop, one at a time; each is polled every
// 20 ms until it returns true (a step that opens a box is done once the steps after it run).
// After limitSeconds (0 = none) every open box answers as if closed and the form closes.
struct TestRun {
  int limitSeconds = 0;
  std::vector<std::function<bool()>> steps;
};

enum class RunResult { Closed, TimedOut, NoRuntime, NoDisplay };

// Builds the form, runs it modally until it closes and destroys it. why tells, for NoRuntime
// and NoDisplay, what was missing.
RunResult RunForm(const std::string& title, const FormLayout& layout, FormEvents& events, std::string& why,
                  const TestRun* test = nullptr);

// Test steps, for the form being run. Presses go through the accessibility interface, the
// same path an assistive tool takes, so GTK emits its own signals for them.
bool PressControl(int control);           // button, radio button, check box; false when not possible
bool SelectRow(int control, int row);     // drop-down list
std::string OpenBoxText();                // empty when no box is open
bool AnswerOpenBox(Answer answer);        // presses that button of the open box
std::string FormCaption();
bool ControlEnabled(int control);

}  // namespace plat::dlg
