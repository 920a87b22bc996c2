/*
 * Checks the reader of the sound list scripts, which takes script text and fills a plain table of
 * paths and element entries without running the text as a program. The only calls it accepts are
 * those that read or write numbered parameters, and these live in a structure the caller passes in
 * and can inspect afterwards. Anything else in the text must make the parse fail with an error
 * message.
 */
#include <cstring>

#include "audio/se_list_script.h"
#include "audio_fixture.h"

using namespace audio;

namespace {

// The parameters and the error text are optional and may be null.
bool Parse(const std::string& text, SeListTableData* out, SeListScriptParams* params = nullptr,
           std::string* error = nullptr) {
  return ParseSeListScript(text.data(), text.size(), params, out, error);
}

TEST(SeListScript, ReadsTheTableWithDefaults) {
  // Mixes the forms a list may use: three kinds of comment, a verbatim string, a hexadecimal
  // number, a boolean, a float, and entries with or without commas between them.
  const std::string text = R"(
    // a comment
    # another
    /* a block
       comment */
    local base = "se/"
    SeList_Table <- {
      Volume = 5000, TableNum = 0, UseTable = 1
      BattlePath = 1
      Path = [base + "a/", null, @"c\d\"]
      Status = [
        null,
        { file = "hit", type = 1, category = 2, prio = 10, check = 1, path = 0, volume = 3333,
          volumetype = 1, userparam = 0x10, nomute = 1, nofade = true, cs_load_skip = 0 }
        { cs_load_skip = 1, file = "skipped" },
        { type = 1 },
        { file = "plain" },
        { file = "float", volume = 2500.9, prio = -5 },
      ]
    }
  )";
  SeListTableData t;
  std::string error;
  ASSERT_TRUE(Parse(text, &t, nullptr, &error)) << error;
  EXPECT_EQ(t.volume, 5000);
  EXPECT_EQ(t.table_num, 1);
  EXPECT_EQ(t.use_table, 1);
  EXPECT_EQ(t.battle_path, 1);
  // The null folder becomes an empty string and keeps its place, because elements refer to folders
  // by index. The verbatim string keeps its backslashes.
  EXPECT_EQ(t.paths, (std::vector<std::string>{"se/a/", "", "c\\d\\"}));
  // Null, skipped and nameless entries are kept too, since an entry's position is its sound
  // number.
  ASSERT_EQ(t.status.size(), 6u);
  EXPECT_FALSE(t.status[0].present);
  const SeListStatusEntry& hit = t.status[1];
  EXPECT_TRUE(hit.has_file);
  EXPECT_EQ(hit.file, "hit");
  EXPECT_EQ(hit.type, 1);
  EXPECT_EQ(hit.category, 2);
  EXPECT_EQ(hit.prio, 10);
  EXPECT_EQ(hit.check, 1);
  EXPECT_EQ(hit.volume, 3333);
  EXPECT_EQ(hit.volumetype, 1);
  EXPECT_EQ(hit.userparam, 16);
  EXPECT_EQ(hit.nomute, 1);
  EXPECT_EQ(hit.nofade, 1);
  EXPECT_EQ(t.status[2].cs_load_skip, 1);
  EXPECT_FALSE(t.status[3].has_file);
  const SeListStatusEntry& plain = t.status[4];
  // These are the defaults of an entry that names only its file. The priority -30000 stands for
  // having none.
  EXPECT_EQ(plain.category, -1);
  EXPECT_EQ(plain.prio, -30000);
  EXPECT_EQ(plain.volume, 10000);
  EXPECT_EQ(plain.type, 0);
  // Floats are truncated, so 2500.9 gives 2500.
  EXPECT_EQ(t.status[5].volume, 2500);
  EXPECT_EQ(t.status[5].prio, -5);
}

TEST(SeListScript, TableNumBelowOneBecomesOne) {
  for (const char* n : {"0", "-3", "1"}) {
    SeListTableData t;
    ASSERT_TRUE(Parse(std::string("SeList_Table <- { TableNum = ") + n + " }", &t)) << n;
    EXPECT_EQ(t.table_num, 1) << n;
  }
}

TEST(SeListScript, ParametersAreReadAndWrittenInRange) {
  SeListScriptParams params;
  params.values[0] = 1234;
  // Index 31 is the last valid one. Its -1 is used as TableNum, which is raised to 1.
  params.values[31] = -1;
  SeListTableData t;
  std::string error;
  ASSERT_TRUE(Parse("SeFunc.SetParam(5, 77)\n"
                    "SeList_Table <- { Volume = SeFunc.GetParam(0), UseTable = SeFunc.GetParam(5) + 1,"
                    " TableNum = SeFunc.GetParam(31) }",
                    &t, &params, &error))
      << error;
  EXPECT_EQ(t.volume, 1234);
  // Statements run in order: SetParam stores 77 first, so GetParam(5) + 1 gives 78. The stored
  // value is also visible to the caller afterwards.
  EXPECT_EQ(t.use_table, 78);
  EXPECT_EQ(params.values[5], 77);
  EXPECT_EQ(t.table_num, 1);
}

TEST(SeListScript, RefusesWhatIsNotData) {
  // Some of these would be valid in a full script language, such as functions, classes and calls.
  // They are refused because a list is data only, and the deep nesting is refused even though its
  // brackets hold nothing but a number.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"no table", "x <- 1"},
      {"table of the wrong kind", "SeList_Table <- [1, 2]"},
      {"a function", "function f() { return 1 }\nSeList_Table <- {}"},
      {"a call", "print(\"x\")\nSeList_Table <- {}"},
      {"a call in a value", "SeList_Table <- { Volume = compilestring(\"return 1\")() }"},
      {"an unknown name", "SeList_Table <- { Volume = nothing }"},
      {"a method on a parameter", "SeList_Table <- { Path = [str_param.toupper()] }"},
      {"GetParam out of range", "SeList_Table <- { Volume = SeFunc.GetParam(32) }"},
      {"GetParam negative", "SeList_Table <- { Volume = SeFunc.GetParam(-1) }"},
      {"SetParam out of range", "SeFunc.SetParam(40, 1)\nSeList_Table <- {}"},
      {"SetParam as a value", "SeList_Table <- { Volume = SeFunc.SetParam(1, 1) }"},
      {"an unfinished text", "SeList_Table <- { Path = [\"abc] }"},
      {"an unfinished table", "SeList_Table <- { Volume = 1"},
      {"a class", "class A {}\nSeList_Table <- {}"},
      {"deep nesting", "SeList_Table <- { a = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                       "[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]] }"},
  };
  for (const auto& c : cases) {
    SeListTableData t;
    std::string error;
    EXPECT_FALSE(Parse(c.text, &t, nullptr, &error)) << c.name;
    // Each refusal must also say why.
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(SeListScript, TextParameterIsOnlyEverAValue) {
  // A text parameter that would close a string and add a statement if it
  // were pasted into script source stays one plain text.
  SeListScriptParams params;
  params.str_param = "x\"; SeList_Table <- { Status = [{ file = \"evil\" }] }; //";
  SeListTableData t;
  std::string error;
  ASSERT_TRUE(Parse("SeList_Table <- { Path = [\"voice/\" + str_param + \"/\"], Status = [{ file = \"ok\" }] }", &t,
                    &params, &error))
      << error;
  ASSERT_EQ(t.paths.size(), 1u);
  // Quotes, braces and the comment mark come through unchanged, as part of the folder name.
  EXPECT_EQ(t.paths[0], "voice/" + params.str_param + "/");
  ASSERT_EQ(t.status.size(), 1u);
  EXPECT_EQ(t.status[0].file, "ok");
  // Without the list naming it, the text has no effect at all.
  SeListTableData none;
  EXPECT_FALSE(Parse("", &none, &params));
}

}  // namespace
