/*
 * Holds one record per control in a vector indexed by the TForm1 control constants, shared by two
 * groups of calls. The User* calls change a record first and then raise the matching event, so a
 * handler that reads back through the Form overrides finds the new state. Create hands the form to
 * the handler, so it belongs before the player actions. Box texts collect in asked, and the events
 * object must outlive the form.
 */
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/dialog/Dialog.h"
#include "screens/uSettings.h"

// The dialog's widgets without a display: lists, checks and the enabled state are kept in
// memory, boxes are answered from a queue, and the User* calls act as a player would.
class FakeForm : public plat::dlg::Form {
 public:
  struct Control {
    std::vector<std::string> items;
    int index = -1;
    bool checked = false, enabled = true;
  };
  using Answer = plat::dlg::Answer;

  explicit FakeForm(plat::dlg::FormEvents& events)
      : events_(events), controls_(static_cast<size_t>(selv::TForm1::kControlCount)) {
    controls_[selv::TForm1::rbCustom].checked = true;  // the first radio button of a fresh group
  }

  void Create() { events_.Created(*this); }

  // Player actions.
  void UserSelect(int c, int row) {
    // Stored without a range check, unlike SetItemIndex; Selected gives an empty string for a row
    // outside the list.
    At(c).index = row;
    events_.Changed(c);
  }
  void UserCheckRadio(int c) {
    SetChecked(c, true);
    events_.Clicked(c);
    events_.Changed(c);
  }
  void UserToggle(int c) {
    At(c).checked = !At(c).checked;
    events_.Clicked(c);
    events_.Changed(c);
  }
  // The enabled flag is not consulted here, so a test of a disabled button has to look at
  // Get(c).enabled itself.
  void UserPress(int c) { events_.Clicked(c); }
  void UserCloseBox() {
    if (events_.CloseQuery()) Close();
  }

  // Answers for the next boxes, in order; a box without an answer fails the test.
  std::deque<Answer> answers;
  std::vector<std::string> asked;
  bool closed = false;
  std::string caption;

  const Control& Get(int c) const { return controls_.at(static_cast<size_t>(c)); }
  std::string Selected(int c) const {
    const Control& x = Get(c);
    return x.index >= 0 && x.index < static_cast<int>(x.items.size()) ? x.items[static_cast<size_t>(x.index)]
                                                                      : std::string();
  }

  // Form
  void SetCaption(const std::string& text) override { caption = text; }
  void SetEnabled(int c, bool on) override { At(c).enabled = on; }
  void ClearItems(int c) override {
    At(c).items.clear();
    At(c).index = -1;
  }
  void AddItem(int c, const std::string& text) override { At(c).items.push_back(text); }
  int ItemCount(int c) override { return static_cast<int>(At(c).items.size()); }
  int ItemIndex(int c) override { return At(c).index; }
  // A row outside the list clears the selection: with 3 items, row 2 is kept and row 3 becomes -1.
  // Items must therefore be added before one is selected.
  void SetItemIndex(int c, int row) override { At(c).index = row >= 0 && row < ItemCount(c) ? row : -1; }
  std::string ItemText(int c, int row) override {
    const Control& x = At(c);
    return row >= 0 && row < static_cast<int>(x.items.size()) ? x.items[static_cast<size_t>(row)] : std::string();
  }
  bool Checked(int c) override { return At(c).checked; }
  void SetChecked(int c, bool on) override {
    // Switching one radio button on clears both first; switching one off leaves the other as it
    // is.
    if (on && (c == selv::TForm1::rbCustom || c == selv::TForm1::rbDesktop)) {
      At(selv::TForm1::rbCustom).checked = false;
      At(selv::TForm1::rbDesktop).checked = false;
    }
    At(c).checked = on;
  }
  Answer Ask(const std::string& text, plat::dlg::Buttons buttons) override {
    asked.push_back(text);
    // An Ok box is recorded but takes nothing from the queue, so tests queue answers only for
    // boxes with a choice.
    if (buttons == plat::dlg::Buttons::Ok) return Answer::Ok;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected box: " << text;
      return Answer::Cancel;
    }
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void Close() override { closed = true; }

 private:
  Control& At(int c) { return controls_.at(static_cast<size_t>(c)); }
  plat::dlg::FormEvents& events_;
  std::vector<Control> controls_;
};
