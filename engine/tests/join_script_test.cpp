/*
 * Pins down the batch script that joins the pieces of a split file, byte for byte, in both
 * directions: what gets written for a name and piece count, and what is recognised when read back.
 * The expected bytes are spelled out first, and later tests feed generated scripts, whole or
 * altered, to the parser and the recognisers. Names that cannot be written must be refused rather
 * than altered. Output is compared with CR LF line ends and code-page bytes intact, so a change of
 * escaping, spacing or encoding shows up here.
 */
#include "engine/join_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/part_plan.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Splits on CR LF and drops the separators. A tail without CR LF keeps its text plus a visible
// marker, so a missing line end fails the comparison instead of passing unnoticed: "a\r\nb" gives
// "a" and "b<no CR LF>". Empty input gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const auto end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(JoinScriptTest, ThreePiecesGiveTheDocumentedScript) {
  // The IF line keeps an existing target from being overwritten. The first COPY creates the target
  // and each later one appends a piece to it, so their order is the order of the data; /B stops
  // COPY from treating a Ctrl-Z byte as the end of a file. GOTO END reaches :End because the
  // command interpreter ignores case in labels.
  EXPECT_EQ(JoinScriptBytes("report.pdf", 3).value(),
            "IF EXIST \"report.pdf\" GOTO ERROR\r\n"
            "COPY /B \"report.pdf[01].bun\" \"report.pdf\"\r\n"
            "COPY /B \"report.pdf\"+\"report.pdf[02].bun\" \"report.pdf\"\r\n"
            "COPY /B \"report.pdf\"+\"report.pdf[03].bun\" \"report.pdf\"\r\n"
            "GOTO END\r\n"
            ":ERROR\r\n"
            "ECHO report.pdf"
            "\x20\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42\r\n"
            ":End\r\n");
}

TEST(JoinScriptTest, HasOneLineForEveryPieceBetweenTheFixedOnes) {
  // Covers the smallest count used here, the step from padded to unpadded numbers, and a long
  // script.
  for (const int count : {2, 10, 99}) {
    const auto lines = Lines(JoinScriptBytes("a.bin", count).value());
    // Five lines are fixed: IF, GOTO END, :ERROR, ECHO and :End. With 2 pieces that makes 7. This
    // has to be an ASSERT, since the indexing below would run past the end of a shorter result.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count + 5));
    EXPECT_EQ(lines[0], "IF EXIST \"a.bin\" GOTO ERROR");
    EXPECT_EQ(lines[1], "COPY /B \"a.bin[01].bun\" \"a.bin\"");
    // Piece n sits at lines[n], because the IF line takes index 0. Piece 1 is checked above, as
    // its COPY has no left operand.
    for (int index = 2; index <= count; ++index) {
      const std::string digits = (index < 10 ? "0" : "") + std::to_string(index);
      EXPECT_EQ(lines[index], "COPY /B \"a.bin\"+\"a.bin[" + digits + "].bun\" \"a.bin\"");
    }
    EXPECT_EQ(lines[count + 1], "GOTO END");
    EXPECT_EQ(lines[count + 2], ":ERROR");
    EXPECT_EQ(lines[count + 4], ":End");
  }
}

// One name with its expected verdict. Both line fields stay empty for a refused name, because the
// loop stops before reading them.
struct NameCase {
  std::string name;
  ScriptNameProblem problem;
  std::string first_line;  // as bytes on disk, for names that can be written
  std::string echo_line;
};

// A percent sign is doubled everywhere, since a batch file expands it even inside quotes. An
// ampersand or caret takes a caret only on the unquoted ECHO line: a&b^c!.txt stays as it is in
// the IF line but is echoed as a^&b^^c!.txt.
TEST(JoinScriptTest, EscapesNamesForTheCommandInterpreterOrRefusesThem) {
  const std::string exists =
      "\x20\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
  const std::vector<NameCase> cases = {
      {"my report.pdf", ScriptNameProblem::kNone, "IF EXIST \"my report.pdf\" GOTO ERROR",
       "ECHO my report.pdf"},
      {"a[1](2),b;c=d+e.txt", ScriptNameProblem::kNone,
       "IF EXIST \"a[1](2),b;c=d+e.txt\" GOTO ERROR", "ECHO a[1](2),b;c=d+e.txt"},
      {"100%.txt", ScriptNameProblem::kNone, "IF EXIST \"100%%.txt\" GOTO ERROR", "ECHO 100%%.txt"},
      {"%PATH%", ScriptNameProblem::kNone, "IF EXIST \"%%PATH%%\" GOTO ERROR", "ECHO %%PATH%%"},
      {"a&b^c!.txt", ScriptNameProblem::kNone, "IF EXIST \"a&b^c!.txt\" GOTO ERROR",
       "ECHO a^&b^^c!.txt"},
      // The trail bytes 0x5C of these characters are not separators and take no escape.
      {"表ソ.txt", ScriptNameProblem::kNone, "IF EXIST \"\x95\x5c\x83\x5c.txt\" GOTO ERROR",
       "ECHO \x95\x5c\x83\x5c.txt"},
      {"", ScriptNameProblem::kEmpty, "", ""},
      {"a|b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a<b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a>b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a:b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a?b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a*b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a\"b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"a\\b", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"tab\there", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"line\nbreak", ScriptNameProblem::kForbiddenCharacter, "", ""},
      {"¥100.txt", ScriptNameProblem::kNotInCodePage, "", ""},
      {"café.txt", ScriptNameProblem::kNotInCodePage, "", ""},
      {"\xff\xfe.bin", ScriptNameProblem::kNotInCodePage, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = CheckScriptName(c.name);
    EXPECT_EQ(checked.ok() ? ScriptNameProblem::kNone : checked.error().problem, c.problem);
    const auto bytes = JoinScriptBytes(c.name, 2);
    // The writer has to refuse whatever the checker refuses, so no script exists to look at.
    if (c.problem != ScriptNameProblem::kNone) {
      EXPECT_FALSE(bytes.ok());
      continue;
    }
    ASSERT_TRUE(bytes.ok());
    const auto lines = Lines(bytes.value());
    EXPECT_EQ(lines[0], c.first_line);
    // With 2 pieces the ECHO line is index 5, after IF, two COPY lines, GOTO END and :ERROR.
    EXPECT_EQ(lines[5], c.echo_line + exists);
    // The COPY lines quote the name exactly as the IF line does.
    const std::string quoted = c.first_line.substr(9, c.first_line.size() - 9 - 11);
    EXPECT_EQ(lines[2], "COPY /B " + quoted + "+" + quoted.substr(0, quoted.size() - 1) +
                            "[02].bun\" " + quoted);
  }
}

TEST(JoinScriptTest, ReadsBackExactlyWhatItWrites) {
  // These names need escaping undone on reading: the doubled percent sign, the carets and the
  // code-page bytes must all come back as the original name.
  for (const std::string name : {"report.pdf", "my 100% & more.txt", "表ソ^(1).txt"}) {
    for (const int count : {2, 3, 99}) {
      const auto contents = ParseJoinScript(JoinScriptBytes(name, count).value());
      ASSERT_TRUE(contents) << name << " " << count;
      EXPECT_EQ(contents->name, name);
      // Stops the test before back() could be called on an empty list.
      ASSERT_EQ(contents->pieces.size(), static_cast<std::size_t>(count));
      EXPECT_EQ(contents->pieces.back(), PartFileName(name, count));
    }
  }
}

TEST(JoinScriptTest, RefusesScriptsItDidNotWrite) {
  const std::string good = JoinScriptBytes("a.bin", 3).value();
  std::string lf_only;
  for (const char c : good) {
    if (c != '\r') {
      lf_only += c;
    }
  }
  std::string edited = good;
  // Changes the piece number in the second COPY line, so the sequence runs 1, 5, 3 while every
  // line keeps its form.
  edited.replace(edited.find("[02]"), 4, "[05]");
  const std::string extra_command =
      good.substr(0, good.find("GOTO END")) + "DEL *.*\r\n" + good.substr(good.find("GOTO END"));
  // Each variant is close to a real script, down to a missing final CR LF or one extra blank line,
  // so the parser must match the whole text and not just its start.
  for (const std::string& bytes :
       {std::string(), lf_only, edited, extra_command, good.substr(0, good.size() - 2),
        good.substr(0, good.find("GOTO END")), JoinScriptBytes("a.bin", 2).value() + "\r\n",
        std::string("\x81\r\n")}) {
    EXPECT_EQ(ParseJoinScript(bytes), std::nullopt) << bytes;
  }
}

// What a split may remove at NAME.bat, and take over at its temporary name: only what this
// program writes there.
TEST(JoinScriptTest, KnowsTheScriptsItWroteFromAnyOtherFile) {
  const std::string whole = JoinScriptBytes("a.bin", 3).value();
  const std::string head = whole.substr(0, whole.find("GOTO END"));  // three lines, as cut off
  const std::string longest = JoinScriptBytes("a.bin", kMaxPartCount).value();
  struct Case {
    std::string label;
    std::string bytes;
    bool script;  // IsJoinScriptOf
    bool draft;   // IsJoinScriptDraftOf
    bool parsed;  // ParseJoinScript reads a whole script of a.bin
  };
  // In these cases a parsed script of a.bin is also a script, and a script is also a draft. The
  // draft check is the loosest: it takes a cut at any byte, even the empty file, whereas the
  // script check turns down a cut inside a line. The cut at 40 bytes falls 11 bytes into the first
  // COPY line, as the IF line takes 29.
  const std::vector<Case> cases = {
      {"whole script", whole, true, true, true},
      {"whole script of 99 pieces", longest, true, true, true},
      {"first line and whole piece lines, as line-by-line writing left them", head, true, true,
       false},
      // The longest such leftover: every piece line and none of the closing lines. A split may
      // remove it, but it is no whole script, and a join does not take it.
      {"first line and all 99 piece lines", longest.substr(0, longest.find("GOTO END")), true, true,
       false},
      {"first line only", whole.substr(0, whole.find("\r\n") + 2), true, true, false},
      {"cut inside a line", whole.substr(0, 40), false, true, false},
      {"cut inside the closing lines", whole.substr(0, whole.size() - 4), false, true, false},
      {"empty", "", false, true, false},
      {"another name's script", JoinScriptBytes("b.bin", 3).value(), false, false, false},
      {"the user's own", "@ECHO OFF\r\nCOPY a b\r\n", false, false, false},
      {"a script with a line added", whole + "DEL *.*\r\n", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(IsJoinScriptOf(c.bytes, "a.bin"), c.script);
    EXPECT_EQ(IsJoinScriptDraftOf(c.bytes, "a.bin"), c.draft);
    const auto contents = ParseJoinScript(c.bytes);
    // The name is compared too, so a script belonging to b.bin counts as not parsed here even if
    // the parser accepts it.
    EXPECT_EQ(contents && contents->name == "a.bin", c.parsed);
  }
}

}  // namespace
}  // namespace orindel
