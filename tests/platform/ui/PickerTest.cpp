// The wheel picker with a dependent column and the date picker with a range, turned by a finger.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Provinces and the cities of the chosen one, as the place picker of a form shows them.
class PlaceSource : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::vector<std::pair<std::string, std::vector<std::string>>> places = {
      {"北京", {"北京"}},
      {"广东", {"广州", "深圳", "东莞", "珠海"}},
      {"湖北", {"武汉", "黄石", "襄阳"}},
      {"海南", {"海口", "三亚"}},
      {"西藏", {"拉萨", "昌都"}},
  };
  std::vector<std::string> heard;
  bool reloadsCities = true;  // off: the picker reloads them itself

  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView& p, int component) override {
    if (component == 0) return static_cast<int>(places.size());
    return static_cast<int>(places[p.selectedRowInComponent(0)].second.size());
  }
  std::string titleForRow(PickerView& p, int row, int component) override {
    if (component == 0) return places[row].first;
    return places[p.selectedRowInComponent(0)].second[row];
  }
  void didSelectRow(PickerView& p, int row, int component) override {
    heard.push_back(std::to_string(component) + ":" + p.titleForRow(row, component));
    if (component == 0 && reloadsCities) {
      p.reloadComponent(1);
      p.selectRow(0, 1, false);
    }
  }
};

class PickerFixture : public tavemo::test::OnScreenTest {
 protected:
  bool chooseRow(PickerView& picker, int component, int row) {
    return driver.perform(picker, "choose row", std::to_string(component) + "," + std::to_string(row));
  }
};

class PickerTest : public PickerFixture {
 protected:
  std::shared_ptr<PickerView> placePicker() {
    auto picker = std::make_shared<PickerView>(Rect{0, 244, 320, PickerView::kDefaultHeight});
    screen->view()->addSubview(picker);
    picker->setDataSource(source);
    picker->setDelegate(source);
    driver.settle();
    return picker;
  }
  std::shared_ptr<PlaceSource> source = std::make_shared<PlaceSource>();
};

TEST_F(PickerTest, ChoosingAProvinceReloadsTheCitiesOfIt) {
  auto picker = placePicker();
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->displayedText(), "北京 北京");

  ASSERT_TRUE(chooseRow(*picker, 0, 2));
  EXPECT_EQ(picker->displayedText(), "湖北 武汉");
  EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
  EXPECT_TRUE(driver.hasText("襄阳"));  // the reloaded wheel shows its rows
  ASSERT_TRUE(chooseRow(*picker, 1, 2));
  EXPECT_EQ(picker->displayedText(), "湖北 襄阳");
  EXPECT_EQ(picker->driverValue(), "2,2");
  // Back to a province with more cities, by its title: its first city, not the third one kept over.
  ASSERT_TRUE(driver.perform(picker, "choose", "0,广东"));
  EXPECT_EQ(picker->displayedText(), "广东 广州");
  EXPECT_EQ(source->heard, (std::vector<std::string>{"0:湖北", "1:襄阳", "0:广东"}));
  // Every wheel rests with a whole row in the band.
  for (int c = 0; c < 2; ++c) {
    auto wheel = picker->wheel(c);
    double at = wheel->contentOffset().y + wheel->contentInset().top;
    EXPECT_DOUBLE_EQ(at, picker->selectedRowInComponent(c) * PickerView::kRowHeight);
  }
}

TEST_F(PickerTest, APickerToldItsColumnsDependReloadsTheLaterOnesItself) {
  source->reloadsCities = false;
  auto picker = placePicker();
  picker->setReloadsLaterComponents(true);
  ASSERT_TRUE(chooseRow(*picker, 0, 1));
  ASSERT_TRUE(chooseRow(*picker, 1, 3));
  EXPECT_EQ(picker->displayedText(), "广东 珠海");
  ASSERT_TRUE(chooseRow(*picker, 0, 2));
  EXPECT_EQ(picker->displayedText(), "湖北 武汉");
  EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
  EXPECT_EQ(source->heard, (std::vector<std::string>{"0:广东", "1:珠海", "0:湖北"}));
}

TEST_F(PickerTest, AFlickComesToRestOnARowAndATapTurnsToIt) {
  auto picker = placePicker();
  // A quick flick up spins on past where the finger left it, to the end of the wheel.
  ASSERT_TRUE(driver.drag(*picker->wheel(0), {0, -60}, 0.05, 5));
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);  // told only once it stops
  driver.advance(3);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  EXPECT_EQ(source->heard, (std::vector<std::string>{"0:西藏"}));

  // The row above the band shows; a tap on it turns the wheel there.
  ASSERT_TRUE(driver.tapText("海南"));
  driver.advance(1);
  EXPECT_EQ(picker->displayedText(), "海南 海口");
  // Turning to the row it already shows tells nobody.
  source->heard.clear();
  ASSERT_TRUE(chooseRow(*picker, 0, 3));
  EXPECT_TRUE(source->heard.empty());
  // No such row, column or title.
  EXPECT_FALSE(chooseRow(*picker, 0, 5));
  EXPECT_FALSE(chooseRow(*picker, 2, 0));
  EXPECT_FALSE(driver.perform(picker, "choose", "1,广州"));
  EXPECT_FALSE(driver.perform(picker, "choose row", "海南"));
}

TEST_F(PickerTest, AWheelInsideAScrollingFormTakesTheFingerItself) {
  auto form = std::make_shared<ScrollView>(Rect{0, 0, 320, 460});
  form->setContentSize({320, 1200});
  screen->view()->addSubview(form);
  auto picker = std::make_shared<PickerView>(Rect{0, 200, 320, PickerView::kDefaultHeight});
  form->addSubview(picker);
  picker->setDataSource(source);
  picker->setDelegate(source);
  driver.settle();
  // 北京 has one city: its wheel springs back; the form stays where it is.
  ASSERT_TRUE(driver.drag(*picker->wheel(1), {0, -100}, 2, 20));
  driver.advance(3);
  EXPECT_EQ(form->contentOffset().y, 0);
  EXPECT_EQ(picker->selectedRowInComponent(1), 0);
  ASSERT_TRUE(chooseRow(*picker, 0, 1));
  EXPECT_EQ(form->contentOffset().y, 0);
  EXPECT_EQ(picker->displayedText(), "广东 广州");
}

TEST_F(PickerTest, AReloadKeepsTheSelectionWithinTheRows) {
  auto picker = placePicker();
  ASSERT_TRUE(chooseRow(*picker, 0, 4));
  source->places.resize(2);
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  source->places.clear();
  source->places.push_back({"北京", {}});
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_EQ(picker->selectedRowInComponent(1), -1);  // a column without rows
  EXPECT_FALSE(chooseRow(*picker, 1, 0));
  picker->selectRow(3, 1, false);  // nothing to select: no harm
  EXPECT_EQ(picker->displayedText(), "北京");
}

// Dates in the device's time zone, on a clock set to the middle of a year.
class DatePickerTest : public PickerFixture {
 protected:
  void SetUp() override {
    env.clock().set(day(2026, 6, 15, 10));
    OnScreenTest::SetUp();
  }
  static TimePoint day(int y, int m, int d, int hour = 0) {
    std::tm f{};
    f.tm_year = y - 1900;
    f.tm_mon = m - 1;
    f.tm_mday = d;
    f.tm_hour = hour;
    f.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&f));
  }
  tavemo::test::TimeZoneScope zone{"Asia/Shanghai"};
};

TEST_F(DatePickerTest, ABirthdayPickerOffersOnlyItsRange) {
  // The birthday range of a form: 100 to 16 years before today, starting at 30 years before.
  auto picker = std::make_shared<DatePicker>(Rect{0, 264, 320, PickerView::kDefaultHeight});
  picker->setMinimumDate(day(1926, 6, 15, 10));
  picker->setMaximumDate(day(2010, 6, 15, 10));
  picker->setDate(day(1996, 6, 15, 10));
  std::vector<TimePoint> changes;
  picker->addTarget(ControlEventValueChanged, [&](Control& c) { changes.push_back(static_cast<DatePicker&>(c).date()); });
  screen->view()->addSubview(picker);
  driver.settle();
  EXPECT_EQ(picker->displayedText(), "1996年 6月 15日");
  EXPECT_TRUE(driver.snapshot(env.root() / "date-picker.png", 1));
  EXPECT_EQ(picker->firstYear(), 1926);
  EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(DatePicker::kYear), 85);  // 1926 … 2010
  EXPECT_LE(picker->pickerView()->wheel(DatePicker::kYear)->subviews().size(), 7u);  // labels only for rows in sight

  // The last day of the range, and a later one that comes back to it.
  ASSERT_TRUE(driver.perform(picker, "choose date", "2010-06-15"));
  EXPECT_EQ(picker->date(), day(2010, 6, 15, 10));  // the time of day is kept
  EXPECT_FALSE(driver.perform(picker, "choose date", "2010-12-31"));
  EXPECT_EQ(picker->date(), day(2010, 6, 15, 10));
  EXPECT_EQ(picker->displayedText(), "2010年 6月 15日");
  EXPECT_EQ(picker->driverValue(), "2010-06-15");

  // The first day, and an earlier one in the same year that comes back to it.
  ASSERT_TRUE(driver.perform(picker, "choose date", "1926-06-15"));
  EXPECT_FALSE(driver.perform(picker, "choose date", "1926-01-01"));
  EXPECT_FALSE(driver.perform(picker, "choose date", "1990-02-30"));
  EXPECT_FALSE(driver.perform(picker, "choose date", "19900101"));
  EXPECT_EQ(picker->date(), day(1926, 6, 15, 10));
  ASSERT_FALSE(changes.empty());
  for (auto t : changes) {
    EXPECT_GE(t, *picker->minimumDate());
    EXPECT_LE(t, *picker->maximumDate());
  }
  // Set in code, out of range: clamped, and no event.
  auto before = changes.size();
  picker->setDate(day(2026, 1, 1));
  EXPECT_EQ(picker->date(), *picker->maximumDate());
  EXPECT_EQ(changes.size(), before);
}

TEST_F(DatePickerTest, TheDayWheelFollowsTheMonthAndTheZone) {
  auto picker = std::make_shared<DatePicker>(Rect{0, 264, 320, PickerView::kDefaultHeight});
  picker->setDate(day(2024, 1, 31, 9));
  screen->view()->addSubview(picker);
  driver.settle();
  auto& wheels = *picker->pickerView();
  // 31 January, then February of a leap year: the 29th, and a day wheel of 29 rows.
  ASSERT_TRUE(chooseRow(wheels, DatePicker::kMonth, 1));
  EXPECT_EQ(picker->displayedText(), "2024年 2月 29日");
  EXPECT_EQ(wheels.numberOfRowsInComponent(DatePicker::kDay), 29);
  ASSERT_TRUE(chooseRow(wheels, DatePicker::kYear, 2023 - picker->firstYear()));
  EXPECT_EQ(picker->displayedText(), "2023年 2月 28日");
  EXPECT_EQ(picker->date(), day(2023, 2, 28, 9));

  // 07:30 on the 1st in Shanghai is still the last day of the month before in UTC: the wheels
  // read the device's zone.
  picker->setDate(day(2023, 3, 1, 7) + std::chrono::minutes(30));
  EXPECT_EQ(picker->displayedText(), "2023年 3月 1日");
  tavemo::test::TimeZoneScope utc("UTC");
  picker->setDate(picker->date());
  EXPECT_EQ(picker->displayedText(), "2023年 2月 28日");
}

}  // namespace
}  // namespace platform::ui
