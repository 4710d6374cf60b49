/*
 * Exercises the JSON value type through its text form, equality, object access and key patching,
 * mostly with tables of cases run in one loop. The expected strings fix the exact spelling, since
 * parentheses depend on the precedence passed in and on the kind of value. Member order and
 * repeated keys count as part of an object's value, so the equality and patching cases keep both.
 * The last test builds values 100000 levels deep, which comparison and destruction must cope with.
 */
#include "accelerator/json.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace accelerator {
namespace {

TEST(AcceleratorJsonTextForm, ScalarsAndEmptyContainers) {
  struct Case {
    int prec;
    Json value;
    const char* form;
  };
  // At precedence 0 a negative number alone is wrapped, as in JNumber (-3). At 11 the whole term
  // gets parentheses of its own as well, while JNull, which has no argument, stays bare.
  const Case cases[] = {
      {0, jnumber(-3), "JNumber (-3)"},
      {0, jnumber(7), "JNumber 7"},
      {0, jbool(true), "JBool True"},
      {0, jarray({}), "JArray []"},
      {0, jobject({}), "JObject []"},
      {0, jstring("\"\n"), "JString \"\\\"\\n\""},
      {0, jnull(), "JNull"},
      {11, jnumber(-3), "(JNumber (-3))"},
      {11, jbool(true), "(JBool True)"},
      {11, jnull(), "JNull"},
      {-5, jnumber(2), "JNumber 2"},
      {0, jnumber(std::numeric_limits<std::int64_t>::min()), "JNumber (-9223372036854775808)"},
  };
  for (const auto& c : cases) {
    // The leading < shows that the function appends to what the string already holds instead of
    // replacing it.
    std::string out = "<";
    appendTextForm(c.prec, c.value, out);
    EXPECT_EQ(out, std::string("<") + c.form) << c.form;
  }
}

TEST(AcceleratorJsonTextForm, ObjectExampleAndLists) {
  const Json v = jobject({{"a", jnumber(-1)}, {"b", jarray({jnull(), jbool(true), jstring("x")})}});
  const std::string form = R"(JObject [("a",JNumber (-1)),("b",JArray [JNull,JBool True,JString "x"])])";
  EXPECT_EQ(textForm(v), form);
  std::string at11;
  appendTextForm(11, v, at11);
  EXPECT_EQ(at11, "(" + form + ")");
  EXPECT_EQ(textFormList({jnull(), jbool(false)}), "[JNull,JBool False]");
  EXPECT_EQ(textFormList({}), "[]");
}

TEST(AcceleratorJsonEquality, Table) {
  const Json ab = jobject({{"a", jnumber(1)}, {"b", jnumber(2)}});
  const Json ba = jobject({{"b", jnumber(2)}, {"a", jnumber(1)}});
  const Json aOnce = jobject({{"a", jnumber(1)}});
  const Json aTwice = jobject({{"a", jnumber(1)}, {"a", jnumber(1)}});
  struct Case {
    Json x, y;
    bool equal;
  };
  // Order counts, so ab and ba differ, and repeats count, so aTwice and aOnce differ. The strings
  // with a zero byte are built with length 3 and differ just in the byte after it: a comparison
  // that stopped at the zero would call them equal.
  const Case cases[] = {
      {ab, ba, false},
      {aTwice, aOnce, false},
      {jstring(""), jnull(), false},
      {jobject({}), jarray({}), false},
      {jobject({}), jnull(), false},
      {jarray({}), jnull(), false},
      {jobject({}), jobject({}), true},
      {jnull(), jnull(), true},
      {ab, jobject({{"a", jnumber(1)}, {"b", jnumber(2)}}), true},
      {jnumber(1), jbool(true), false},
      {jstring("A"), jstring("a"), false},
      {jstring(std::string("a\0b", 3)), jstring(std::string("a\0c", 3)), false},
      {jarray({jnumber(1), jnumber(2)}), jarray({jnumber(1)}), false},
      {jobject({{"a", jnumber(1)}}), jobject({{"b", jnumber(1)}}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.x == c.y, c.equal) << textForm(c.x) << " vs " << textForm(c.y);
    EXPECT_EQ(c.x != c.y, !c.equal);
    EXPECT_EQ(c.y == c.x, c.equal);
  }
}

TEST(AcceleratorJsonOps, AsObject) {
  auto bad = asObject("slot", jarray({}));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "slot is not an object");
  // The name is put in front as it stands, so an empty one leaves the message with its leading
  // space.
  EXPECT_EQ(asObject("", jnull()).error(), " is not an object");
  auto empty = asObject("slot", jobject({}));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST(AcceleratorJsonOps, PatchJsonString) {
  struct Case {
    Json input;
    Json expected;
  };
  // A member with the exact key is overwritten whatever its old type, and so is a second one of
  // the same name. Key case matters, and a value that is not an object comes back unchanged.
  const Case cases[] = {
      {jobject({{"note", jstring("")}, {"x", jnumber(1)}}), jobject({{"note", jstring("done")}, {"x", jnumber(1)}})},
      {jobject({{"note", jnumber(1)}, {"y", jnull()}, {"note", jobject({})}}),
       jobject({{"note", jstring("done")}, {"y", jnull()}, {"note", jstring("done")}})},
      {jobject({{"note", jnull()}}), jobject({{"note", jstring("done")}})},
      {jobject({{"Note", jnull()}}), jobject({{"Note", jnull()}})},
      {jarray({jstring("note")}), jarray({jstring("note")})},
      {jstring("note"), jstring("note")},
      {jnull(), jnull()},
  };
  for (const auto& c : cases) EXPECT_EQ(patchJsonString("note", "done", c.input), c.expected) << textForm(c.input);
  EXPECT_EQ(present(true), "present");
  EXPECT_EQ(present(false), "missing");
}

// A value read from a hostile file can nest far deeper than the call stack allows.
TEST(AcceleratorJsonDepth, DeepValuesCompareAndDestroy) {
  constexpr int kDepth = 100000;
  auto deepArray = [](int leaf) {
    Json v = jnumber(leaf);
    for (int i = 0; i < kDepth; ++i) v = jarray({v});
    return v;
  };
  auto deepObject = [](int leaf) {
    Json v = jnumber(leaf);
    for (int i = 0; i < kDepth; ++i) v = jobject({{"k", v}});
    return v;
  };
  {
    // The two equal values are built separately, so no shared node can settle the comparison
    // early. The third differs in its leaf alone, which forces a walk to the bottom.
    const Json a = deepArray(1), b = deepArray(1), c = deepArray(2);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a != c);
  }
  {
    const Json a = deepObject(1), b = deepObject(1), c = deepObject(2);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
  }
  // A shared sub-tree outlives the value that held it.
  Json inner;
  {
    Json outer = deepArray(3);
    inner = outer.get<JArray>()->elements[0];
  }
  // One level was taken off 100000, so the element is itself still an array, and index 1 is that
  // alternative.
  EXPECT_EQ(inner.index(), 1u);
}

}  // namespace
}  // namespace accelerator
