/*
 * Checks a dictionary that remembers the order in which its keys first arrived, through lookup,
 * replacement, removal, copying and text output. The tests compare whole key and value lists, so a
 * wrong position fails as surely as a wrong value. Each test builds its own dictionary and shares
 * nothing with the others.
 */
#include "common/InsertOrderedDictionary.h"

#include <gtest/gtest.h>

using tavemo::InsertOrderedDictionary;

// setObject takes the value first and the key second. An index past the end gives an empty
// optional, while an unknown key gives a null pointer, so test the result before dereferencing it.
TEST(InsertOrderedDictionary, KeepsFirstInsertionOrderAndReplacesInPlace) {
  InsertOrderedDictionary<std::string> d;
  d.setObject("three", "3");
  d.setObject("one", "1");
  d.setObject("two", "2");
  d.setObject("uno", "1");  // replace keeps the key's position
  EXPECT_EQ(d.count(), 3u);
  EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(d.allValuesInOrder(), (std::vector<std::string>{"three", "uno", "two"}));
  EXPECT_EQ(*d.objectForKey("1"), "uno");
  EXPECT_EQ(d.keyAtIndex(2), "2");
  EXPECT_FALSE(d.keyAtIndex(3).has_value());
  EXPECT_EQ(d.objectForKey("9"), nullptr);
}

// The braces list key before value, the reverse of setObject. Removing an unknown key changes
// nothing, and a removed key that returns goes to the end.
TEST(InsertOrderedDictionary, RemoveDropsKeyFromOrderAndReinsertAppends) {
  InsertOrderedDictionary<std::string> d{{"a", "A"}, {"b", "B"}, {"c", "C"}};
  d.removeObjectForKey("a");
  d.removeObjectForKey("missing");
  EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(*d.objectForKey("c"), "C");
  d.setObject("A2", "a");
  EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(d.keyAtIndex(0), "b");
}

TEST(InsertOrderedDictionary, CopyIsIndependentAndMutable) {
  InsertOrderedDictionary<std::string> d{{"k", "v"}};
  auto c = d.copy();
  c.setObject("w", "k");
  c.setObject("x", "new");
  EXPECT_EQ(*d.objectForKey("k"), "v");
  EXPECT_EQ(d.count(), 1u);
  EXPECT_EQ(c.allKeys(), (std::vector<std::string>{"k", "new"}));
}

// A nested dictionary prints its own indent after "first = " and its own final newline, which is
// why the gap is wide and the semicolon stands on a line by itself.
TEST(InsertOrderedDictionary, DescriptionListsEntriesInOrderWithNestingIndent) {
  InsertOrderedDictionary<std::string> inner{{"x", "1"}};
  InsertOrderedDictionary<InsertOrderedDictionary<std::string>> outer;
  outer.setObject(inner, "first");
  EXPECT_EQ(inner.description(), "{\n    x = 1;\n}\n");
  EXPECT_EQ(outer.description(),
            "{\n"
            "    first =     {\n"
            "        x = 1;\n"
            "    }\n"
            ";\n"
            "}\n");
  InsertOrderedDictionary<std::string> two{{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(two.description(1), "    {\n        b = 2;\n        a = 1;\n    }\n");
}
