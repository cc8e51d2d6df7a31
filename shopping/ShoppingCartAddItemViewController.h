/*
 * Declares a one-row form that is its own text field's delegate; whoever pushes it sets id, title
 * and name first, and the outcome goes to the item store, not back to the caller.
 */
#pragma once
// Adds one item to today's shopping list ("0" as the id) or renames an existing one.

#include <memory>
#include <string>

#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/TextField.h"

namespace tavemo {

class ShoppingCartAddItemViewController : public platform::ui::TableScreen, public platform::ui::TextFieldDelegate {
 public:
  static constexpr int kBackButtonTag = 1005;
  static constexpr int kSubmitButtonTag = 1006;

  ShoppingCartAddItemViewController();
  ~ShoppingCartAddItemViewController() override;

  const std::string& todoID() const { return todoID_; }
  void setTodoID(std::string id) { todoID_ = std::move(id); }
  const std::string& todoTitle() const { return todoTitle_; }
  // Read once, in viewDidLoad: a later call no longer changes the title on screen.
  void setTodoTitle(std::string title) { todoTitle_ = std::move(title); }
  const std::string& todoName() const { return todoName_; }
  void setTodoName(std::string name) { todoName_ = std::move(name); }
  // Null until viewDidLoad has made the field.
  const std::shared_ptr<platform::ui::TextField>& textField() const { return textField_; }

  // Stays on the screen with an alert when the text is refused.
  void submit();
  void back();
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  // Typing or pasting never brings in a character the server would not store.
  bool textFieldShouldChangeCharacters(platform::ui::TextField& field, platform::ui::TextRange range,
                                       const std::string& replacement) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int numberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<std::string> titleForFooterInSection(platform::ui::TableView& tableView, int section) override;
  // The row just holds the field, so it cannot be selected.
  std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&,
                                                                  platform::ui::IndexPath) override {
    return std::nullopt;
  }

 private:
  // Any id but "0" counts as an existing item, an empty one included.
  bool isRenaming() const { return todoID_ != "0"; }
  void leave();

  // Unless setTodoID is called, submit adds a new item.
  std::string todoID_ = "0";
  std::string todoTitle_;
  std::string todoName_;
  std::shared_ptr<platform::ui::TextField> textField_;
};

}  // namespace tavemo
