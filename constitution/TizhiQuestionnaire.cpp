/*
 * Keeps the state of one questionnaire run: the question list, the answers given and the progress
 * derived from them. The constructor lists 59 questions and a placeholder, setGender puts the
 * gender-dependent question in its place, and selectItem takes one answer at a time for a listed
 * id. The number of questions answered sets now_, which opens the rows, and decides when
 * submitResult hands the answers to TizhiAnalyze. setGender has to run before the last question
 * can be answered.
 */
#include "constitution/TizhiQuestionnaire.h"

#include <algorithm>
#include <cstdio>

namespace tavemo {

namespace {

struct QuestionRow {
  const char* id;
  const char* text;
};

// Display order; the gender question follows as entry 60.
constexpr QuestionRow kQuestions[] = {
    {"14", "你喜欢安静懒得说话吗？"},
    {"50", "你面色晦暗或容易出现褐斑吗？"},
    {"51", "你容易有黑眼圈吗？"},
    {"53", "你口唇颜色偏暗吗？"},
    {"27", "你口唇的颜色比一般人红吗？"},
    {"26", "你皮肤或口唇干吗？"},
    {"29", "你面部两颧潮红或偏红吗？"},
    {"48", "你两颧部有细微红丝吗？"},
    {"34", "你腹部肥满松软吗？"},
    {"35", "你有额部油脂分泌多的现象吗？"},
    {"36", "你上眼睑比别人肿（上眼睑有轻微隆起的现象）吗？"},
    {"40", "你面部或鼻部有油腻感或者油亮发光吗？"},
    {"41", "你容易生痤疮或疮疖吗？"},
    {"47", "你的皮肤在不知不觉中会出现青紫瘀斑（皮下出血）吗？"},
    {"67", "你的皮肤一抓就红，并出现抓痕吗？"},
    {"1", "你精力充沛吗？"},
    {"2", "你容易疲乏吗？"},
    {"55", "你容易精神紧张、焦虑不安吗？"},
    {"56", "你多愁善感、感情脆弱吗？"},
    {"57", "你容易感到害怕或受到惊吓吗？"},
    {"3", "你说话声音低弱无力吗？"},
    {"4", "你感到闷闷不乐，情绪低沉吗？"},
    {"42", "你感到口苦或嘴里有异味吗？"},
    {"30", "你感到眼睛干涩吗？"},
    {"31", "你感到口舌干燥总想喝水吗？"},
    {"32", "你感到胸闷或腹部胀满吗？"},
    {"33", "你感到身体沉重不轻松或不爽快吗？"},
    {"24", "你感到手脚心发热吗？"},
    {"25", "你感觉身体脸上发热吗？"},
    {"59", "你无缘无故叹气吗？"},
    {"8", "你容易忘事（健忘）吗？"},
    {"13", "你比别人容易患感冒吗？"},
    {"37", "你嘴里有黏黏的感觉吗？"},
    {"38", "你平时痰多特别是咽喉部总感觉有痰堵着吗？"},
    {"39", "你舌苔厚腻或有舌苔厚厚的感觉吗？"},
    {"43", "你大便黏滞不爽（常常粘在马桶上冲不干净），有解不尽的感觉吗？"},
    {"18", "你胃脘部、背部或腰膝部怕冷吗？"},
    {"49", "你身上有哪里疼痛吗？"},
    {"58", "你胁肋部（胸腔两侧，腋部以下至最后一根肋骨之间）或乳房胀痛吗？"},
    {"60", "你咽喉部有异物感且吐之不出，咽之不下吗？"},
    {"19", "你感到怕冷衣服比别人穿的多吗？"},
    {"5", "你比一般人耐受不了寒冷（冬天的寒冷，夏天的空调，电扇等）吗？"},
    {"6", "你能适应外界自然和社会环境的变化吗？"},
    {"10", "你容易气短（呼吸急促，接不上气）吗？"},
    {"11", "你容易心慌吗？"},
    {"7", "你容易失眠吗？"},
    {"12", "你容易头晕或站起时眩晕吗？"},
    {"16", "你活动量稍大就容易出虚汗吗？"},
    {"17", "你手脚发凉吗？"},
    {"22", "你吃（喝）凉的东西会感到不舒服或者怕吃（喝）凉的东西吗？"},
    {"23", "你受凉或吃（喝）凉的东西后，容易腹泻（拉肚子）吗？"},
    {"61", "你没有感冒时也会打喷嚏吗？"},
    {"62", "你没有感冒时也会鼻塞、流鼻涕吗？"},
    {"63", "你有因季节变化、温度变化或异味等原因而咳嗽的现象吗？"},
    {"64", "你容易过敏(对药物,食物,气味,花粉或在季节交替,气候变化时)吗？"},
    {"28", "你容易便秘或大便干燥吗？"},
    {"44", "你小便时尿道有发热感，尿色浓（深）吗？"},
    {"65", "你的皮肤容易起荨麻疹（风团、风疹块、风疙瘩）吗？"},
    {"66", "你的皮肤因过敏出现过紫癜（紫红色瘀点、瘀斑）吗？"},
};

constexpr QuestionRow kMaleQuestion = {"46", "你的阴囊部位潮湿吗？"};
constexpr QuestionRow kFemaleQuestion = {"45", "你带下色黄（白带颜色发黄）吗？"};

// Questions about a visible sign are answered by how strong it is, not how often.
constexpr std::string_view kIntensityIds[] = {"27", "34", "36", "48", "50", "53"};

// Both limits count answered questions: at 40 of 60 the two-thirds message and the count appear,
// and from 45 the message goes while the count stays.
constexpr int kProgressFrom = 40;
constexpr int kMessageClearedFrom = 45;
const char* const kFirstMessage = "平均测试用时5分钟";
const char* const kTwoThirdsMessage = "已完成2／3";

}  // namespace

TizhiQuestionnaire::TizhiQuestionnaire() : messageText_(kFirstMessage) {
  for (const QuestionRow& row : kQuestions) questions_.push_back({row.text, row.id});
  // The placeholder's empty id is what isListed turns away until setGender fills the entry.
  questions_.push_back({});
}

void TizhiQuestionnaire::setGender(int gender) {
  gender_ = gender;
  const QuestionRow& row = gender == 1 ? kMaleQuestion : kFemaleQuestion;
  // Only the last entry changes; answers already stored are not touched.
  questions_.back() = {row.text, row.id};
}

const TizhiQuestion* TizhiQuestionnaire::question(int row) const {
  if (row < 0 || row >= static_cast<int>(questions_.size())) return nullptr;
  // The pointer leads into questions_. A later setGender overwrites the last entry in place, so a
  // pointer held to it then shows the new question.
  return &questions_[static_cast<std::size_t>(row)];
}

TizhiAnswerScale TizhiQuestionnaire::scaleOf(std::string_view questionId) {
  bool intensity = std::find(std::begin(kIntensityIds), std::end(kIntensityIds), questionId) != std::end(kIntensityIds);
  return intensity ? TizhiAnswerScale::Intensity : TizhiAnswerScale::Frequency;
}

const std::array<std::string, TizhiQuestionnaire::kAnswerCount>& TizhiQuestionnaire::scaleLabels(
    TizhiAnswerScale scale) {
  static const std::array<std::string, kAnswerCount> frequency = {"没有", "很少", "有时", "经常", "总是"};
  static const std::array<std::string, kAnswerCount> intensity = {"根本不", "有一点", "有些", "相当", "非常"};
  return scale == TizhiAnswerScale::Intensity ? intensity : frequency;
}

std::optional<int> TizhiQuestionnaire::answerIndex(const std::string& questionId) const {
  const std::string* value = selectedList_.objectForKey(questionId);
  if (!value) return std::nullopt;
  // stoi cannot throw here: selectItem is the one writer of selectedList_ and stores "0" to "4".
  return std::stoi(*value);
}

bool TizhiQuestionnaire::isListed(const std::string& questionId) const {
  // Without this test an empty id would match the placeholder.
  if (questionId.empty()) return false;
  return std::any_of(questions_.begin(), questions_.end(),
                     [&](const TizhiQuestion& q) { return q.id == questionId; });
}

TizhiQuestionnaire::Answered TizhiQuestionnaire::selectItem(const std::string& questionId, int index) {
  if (!isListed(questionId) || index < 0 || index >= kAnswerCount) return Answered::Rejected;

  const bool first = !selectedList_.contains(questionId);
  if (first) {
    // Counted before the answer is stored, hence the + 1. now_ is then the number of answers and,
    // as rows count from 0, also the next row to open: after 3 answers rows 0 to 3 are open and
    // row 3 is current. After the 60th it is 60, past the last row. A changed answer leaves now_
    // and the texts alone.
    now_ = static_cast<int>(selectedList_.count()) + 1;
    if (now_ >= kProgressFrom) {
      char progress[32];
      std::snprintf(progress, sizeof progress, "%d/%d", now_, static_cast<int>(questions_.size()));
      progressText_ = progress;
      messageText_ = now_ >= kMessageClearedFrom ? "" : kTwoThirdsMessage;
    }
  }
  selectedList_.setObject(std::to_string(index), questionId);
  return first ? Answered::First : Answered::Changed;
}

std::optional<TizhiAnalyzeResult> TizhiQuestionnaire::submitResult() const {
  if (!isComplete()) return std::nullopt;
  // The constructor already scores and classifies, so results() can be read at once. The result is
  // copied because the detail text is added to it outside the analyzer.
  TizhiAnalyze analyzer(selectedList_, gender_);
  std::optional<TizhiAnalyzeResult> result = analyzer.results();
  if (!result) return std::nullopt;
  result->detail = TizhiAnalyze::answerText(selectedList_);
  return result;
}

}  // namespace tavemo
