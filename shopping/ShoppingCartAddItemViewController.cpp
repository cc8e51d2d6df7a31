#include "shopping/ShoppingCartAddItemViewController.h"

#include "common/Limits.h"
#include "kit/NavigationButtons.h"
#include "platform/foundation/Utf8.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "shopping/Todo.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

ShoppingCartAddItemViewController::ShoppingCartAddItemViewController() : TableScreen(TableViewStyle::Grouped) {}
ShoppingCartAddItemViewController::~ShoppingCartAddItemViewController() = default;

void ShoppingCartAddItemViewController::viewDidLoad() {
  setTitle(todoTitle_);
  auto table = tableView();
  auto background = std::make_shared<ImageView>(table->bounds());
  background->setImage(Image::named("contentBG.jpg"));
  table->setBackgroundView(background);

  auto backButton = makeBarPictureButton({0, 0, 55, 44}, "back", kBackButtonTag);
  backButton->addTarget(ControlEventTouchUpInside, action(&ShoppingCartAddItemViewController::back));
  setLeftNavigationButton(*this, backButton);
  auto submitButton = makeBarPictureButton({264, 0, 55, 44}, "submit", kSubmitButtonTag);
  submitButton->addTarget(ControlEventTouchUpInside, action(&ShoppingCartAddItemViewController::submit));
  setRightNavigationButton(*this, submitButton);

  textField_ = std::make_shared<TextField>(Rect{20, 13, 280, 25});
  textField_->setBorderStyle(TextBorderStyle::None);
  textField_->setText(todoName_);
  textField_->setPlaceholder("输入名称，如“土豆2斤”");
  textField_->setFont(Font::named("Helvetica Neue", 17));
  textField_->setTextColor(Color{0.22, 0.33, 0.53, 1});
  textField_->setReturnKeyType(ReturnKeyType::Done);
  textField_->setDelegate(weakSelf<ShoppingCartAddItemViewController>());
  // A row built before the field existed would be empty.
  table->reloadData();
}

void ShoppingCartAddItemViewController::viewWillAppear(bool animated) {
  TableScreen::viewWillAppear(animated);
  isShowNavigationButtons(*this, true, {kBackButtonTag, kSubmitButtonTag});
}

void ShoppingCartAddItemViewController::viewDidAppear(bool) {
  if (textField_) textField_->becomeFirstResponder();
}

std::shared_ptr<TableViewCell> ShoppingCartAddItemViewController::cellForRowAtIndexPath(TableView&, IndexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  // The field is a member and not made per cell, so typed text outlives a reload.
  if (textField_) cell->contentView()->addSubview(textField_);
  return cell;
}

std::optional<std::string> ShoppingCartAddItemViewController::titleForFooterInSection(TableView&, int) {
  if (!isRenaming()) return std::nullopt;
  return "可修改条目名称，如：土豆2斤";
}

// Just the new piece is judged here; the length of the whole text is left to submit.
bool ShoppingCartAddItemViewController::textFieldShouldChangeCharacters(TextField&, platform::ui::TextRange,
                                                                        const std::string& replacement) {
  return isStorableText(replacement);
}

bool ShoppingCartAddItemViewController::textFieldShouldReturn(TextField&) {
  submit();
  return true;
}

void ShoppingCartAddItemViewController::submit() {
  const std::string name = textField_ ? textField_->text() : todoName_;
  // The server's own limits, so that no item is made that it would refuse.
  const char* refusal = name.empty()                                              ? "请填写信息"
                        : platform::utf16Length(name) > kMaxShoppingItemUnits ? "购物项太长了，请写短一点"
                        : !isStorableText(name)                                  ? "内容里有无法保存的字符"
                                                                                 : nullptr;
  if (refusal) {
    auto alert = std::make_shared<AlertView>(refusal, "", std::weak_ptr<AlertViewDelegate>(),
                                             std::optional<std::string>("好"), std::vector<std::string>{});
    alert->show();
    return;
  }
  // Renaming passes the name alone and runs even when the text is unchanged.
  if (isRenaming())
    Todo::getInstance()->editTodoByID(todoID_, {{"name", name}});
  else
    Todo::getInstance()->addNew(name);
  leave();
}

void ShoppingCartAddItemViewController::back() { leave(); }

// The shared way out of submit and back: the keyboard and this screen's buttons go before the
// screen is popped.
void ShoppingCartAddItemViewController::leave() {
  if (textField_) textField_->resignFirstResponder();
  isShowNavigationButtons(*this, false, {kBackButtonTag, kSubmitButtonTag});
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace tavemo
