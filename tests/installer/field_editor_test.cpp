/*
 * Checks EditField and EditNumber, the installer's one-line field editors, by scripting keys on an
 * InstallerConsole and checking the returned text or number together with the cells, colours and
 * cursor shape they leave. The tables cover what the first key does to the default, insert and
 * overwrite modes, full fields, the motion and deletion keys, and numbers that fall back to their
 * default. Insert mode is shared state that outlives a call, so each table case sets it again and
 * one test checks that it carries over to the next field. console_.seen keeps one entry per key
 * read, with the column, attribute and cursor shape in force at that moment.
 */
#include "installer/field_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "installer/console_io.h"
#include "installer/installer_state.h"
#include "tests/installer/installer_console.h"

namespace dl {
namespace {

constexpr uint16_t kUnderline = 0x0E0F;  // VGA, 16-line cell
constexpr uint16_t kBlock = 0x010F;
// Bit 0x20 in the start byte turns the VGA text cursor off.
constexpr uint16_t kHidden = 0x2000;

class FieldEditor : public ::testing::Test {
 protected:
  // console_ is declared before scope_, so it already exists when its pieces are handed to the
  // scope; reordering the fields would pass pieces of an unbuilt console.
  FieldEditor() : scope_(console_.Pieces()) { ResetInstallerStateForTests(); }
  InstallerConsole console_;
  pc::MachineScope scope_;
};

using Script = std::function<void(ScriptedKeyboard&)>;

// One row of the text table: the keys are queued before EditField runs, and result is the text it
// must return.
struct TextCase {
  const char* note;
  const char* default_text;
  int16_t width;
  Script keys;
  const char* result;
};

// Worked examples from the rows: "ABCD" in a 4-wide field, Home, X gives XABCD with the D pushed
// out, so XABC; "AB" width 4, Q replaces the default and leaves Q padded to the field, so End
// lands on cell 4 and Z makes "Q  Z".
TEST_F(FieldEditor, TextEditsAsTheKeysSay) {
  const TextCase cases[] = {
      {"Enter at once keeps the default less its trailing blanks", "C:\\GAME\\  ", 60,
       [](ScriptedKeyboard& k) { k.Type("\r"); }, "C:\\GAME\\"},
      {"Esc gives the default as passed, longer than the field", "ABCDEFGHIJ  ", 4,
       [](ScriptedKeyboard& k) { k.Type("xy\x1b"); }, "ABCDEFGHIJ"},
      {"a first letter replaces the default", "OLD", 10, [](ScriptedKeyboard& k) { k.Type("N\r"); },
       "N"},
      {"a first cursor key keeps the default", "OLD", 10,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kEnd).Type("X\r"); }, "OLDX"},
      {"Right then insert", "ABC", 10,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kRight).Type("X\r"); }, "AXBC"},
      {"insert into a full field pushes the last character out", "ABCD", 4,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kHome).Type("X\r"); }, "XABC"},
      {"insert at the end of a full field works on its last character", "ABCD", 4,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kEnd).Type("XY\r"); }, "ABCY"},
      {"overwrite at the end of a full field keeps replacing the last", "ABCD", 4,
       [](ScriptedKeyboard& k) {
         // Overwrite mode, and End in a full field stops on its last cell, so X, Y and Z each
         // replace D in turn, leaving ABCZ.
         k.Extended(pc::scan::kInsert).Extended(pc::scan::kEnd).Type("XYZ\r");
       },
       "ABCZ"},
      {"overwrite in the middle", "ABC", 10,
       [](ScriptedKeyboard& k) {
         k.Extended(pc::scan::kInsert).Extended(pc::scan::kRight).Type("X\r");
       },
       "AXC"},
      {"overwrite past the end appends", "AB", 10,
       [](ScriptedKeyboard& k) {
         k.Extended(pc::scan::kInsert).Extended(pc::scan::kEnd).Type("CD\r");
       },
       "ABCD"},
      {"a default longer than the field is cut", "ABCDEFGH", 4,
       [](ScriptedKeyboard& k) { k.Type("\r"); }, "ABCD"},
      {"Delete takes the character under the cursor", "ABC", 10,
       [](ScriptedKeyboard& k) {
         k.Extended(pc::scan::kHome).Extended(pc::scan::kDelete).Type("\r");
       },
       "BC"},
      {"Delete at the end takes nothing", "ABC", 10,
       [](ScriptedKeyboard& k) {
         k.Extended(pc::scan::kEnd).Extended(pc::scan::kDelete).Type("\r");
       },
       "ABC"},
      {"Backspace takes the character before the cursor", "ABC", 10,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kEnd).Type("\b\r"); }, "AB"},
      {"Backspace at the start does nothing", "ABC", 10,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kHome).Type("\b\r"); }, "ABC"},
      {"Backspace first empties the field", "ABC", 10, [](ScriptedKeyboard& k) { k.Type("\bZ\r"); },
       "Z"},
      {"PgDn goes to the end, PgUp to the start", "ABC", 10,
       [](ScriptedKeyboard& k) {
         // PgDn puts X after ABC and PgUp puts Y before it: YABCX.
         k.Extended(pc::scan::kPgDn).Type("X").Extended(pc::scan::kPgUp).Type("Y\r");
       },
       "YABCX"},
      {"Left stops at the start, Right at the end of the text", "AB", 10,
       [](ScriptedKeyboard& k) {
         k.Extended(pc::scan::kLeft)
             .Type("1")
             .Extended(pc::scan::kRight)
             .Extended(pc::scan::kRight);
         k.Extended(pc::scan::kRight).Type("2\r");
       },
       "1AB2"},
      {"a first character is padded: End then goes to the field's end", "AB", 4,
       [](ScriptedKeyboard& k) { k.Type("Q").Extended(pc::scan::kEnd).Type("Z\r"); }, "Q  Z"},
      {"other extended keys are ignored: the cursor stays at the start", "AB", 10,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kF1).Type("C\r"); }, "CAB"},
  };
  // One row presses Insert and the mode persists, so each row starts again in insert mode.
  for (const TextCase& c : cases) {
    InsertMode() = true;
    c.keys(console_.keys);
    // The field is at column 1, row 1, and the 1 and 15 are its background and foreground, as the
    // 0x1F seen in the painting test shows.
    EXPECT_EQ(EditField(1, 1, c.width, 1, 15, c.default_text), c.result) << c.note;
    EXPECT_TRUE(console_.keys.AllTyped()) << c.note;
  }
}

// One row of the number table; an answer that does not read as a number gives default_value back.
struct NumberCase {
  const char* note;
  int32_t default_value;
  int16_t width;
  Script keys;
  int32_t result;
};

// Worked examples: End is ignored, so 3 goes in front of 12 and the 2-wide field keeps 31; "7x" is
// not a number, so the default 2 comes back; "07" reads as 7.
TEST_F(FieldEditor, NumbersEditAsTheKeysSay) {
  const NumberCase cases[] = {
      {"Enter keeps the default", 2, 2, [](ScriptedKeyboard& k) { k.Type("\r"); }, 2},
      {"the field emptied by Backspace gives 0", 2, 2, [](ScriptedKeyboard& k) { k.Type("\b\r"); },
       0},
      {"Backspace at the end empties it too", 2, 2,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kRight).Type("\b\r"); }, 0},
      {"a 7 then a letter gives the default", 2, 2, [](ScriptedKeyboard& k) { k.Type("7x\r"); }, 2},
      {"a 0 then a 7 gives 7", 2, 2, [](ScriptedKeyboard& k) { k.Type("07\r"); }, 7},
      {"Esc gives the default", 12, 2, [](ScriptedKeyboard& k) { k.Type("9\x1b"); }, 12},
      {"End is no key here: the digit goes in front", 12, 2,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kEnd).Type("3\r"); }, 31},
      {"Right then a digit", 12, 2,
       [](ScriptedKeyboard& k) { k.Extended(pc::scan::kRight).Type("5\r"); }, 15},
      {"Home and Delete", 47, 2,
       [](ScriptedKeyboard& k) {
         // Delete at the start takes the 4 of 47, leaving 7.
         k.Extended(pc::scan::kHome).Extended(pc::scan::kDelete).Type("\r");
       },
       7},
      {"digits beyond 32 bits give the default", 5, 12,
       [](ScriptedKeyboard& k) { k.Type("99999999999\r"); }, 5},
      {"a minus sign is no digit", 5, 4, [](ScriptedKeyboard& k) { k.Type("-3\r"); }, 5},
  };
  for (const NumberCase& c : cases) {
    InsertMode() = true;
    c.keys(console_.keys);
    // InsertMode is set before the keys are queued so that every row begins in the same mode.
    EXPECT_EQ(EditNumber(1, 1, c.width, 1, 15, c.default_value), c.result) << c.note;
    EXPECT_TRUE(console_.keys.AllTyped()) << c.note;
  }
}

TEST_F(FieldEditor, TheFieldIsPaintedInItsColoursAndLeftInTheText) {
  console_.screen.SetTextAttr(0x07);
  console_.keys.Extended(pc::scan::kEnd).Type("D\r");
  EXPECT_EQ(EditField(10, 5, 4, 1, 15, "ABC"), "ABCD");
  // While the edit runs the field is white on blue, the cursor at its start, then at the end.
  const auto& seen = console_.seen;
  // The cursor starts at column 10, End moves it past ABC to 13, and D moves it on to 14.
  ASSERT_EQ(seen.size(), 3u);  // End, D, Enter
  EXPECT_EQ(seen[0].column, 10);
  EXPECT_EQ(seen[0].attr, 0x1F);
  EXPECT_EQ(seen[1].column, 13);
  EXPECT_EQ(seen[2].column, 14);
  // Afterwards: background 0, the text colour kept, the cursor hidden past the field.
  std::string shown;
  // The field is four wide, but cells 10 to 14 are read so that the blank in the fifth cell is
  // checked too.
  for (int col = 10; col <= 14; ++col) shown += static_cast<char>(console_.screen.CharAt(col, 5));
  EXPECT_EQ(shown, "ABCD ");
  // The field's white on blue becomes white on black once the edit ends.
  EXPECT_EQ(console_.screen.AttrAt(10, 5), 0x0F);
  EXPECT_EQ(console_.screen.AttrAt(14, 5), 0x0F);
  EXPECT_EQ(console_.screen.CursorShape(), kHidden);
  EXPECT_EQ(console_.screen.WhereX(), 15);
  EXPECT_EQ(console_.screen.WhereY(), 5);
}

TEST_F(FieldEditor, ColourCodesInTheAnswerAreCarriedOutOnlyAtTheEnd) {
  console_.keys.Type("`@Hi\r");
  // The answer comes back with its colour code as typed; only the final painting acts on it, which
  // is why H in column 1 is light red.
  EXPECT_EQ(EditField(1, 3, 10, 1, 15, ""), "`@Hi");
  EXPECT_EQ(console_.screen.CharAt(1, 3), 'H');
  EXPECT_EQ(console_.screen.AttrAt(1, 3), 0x0C);  // light red on black
  // Blanks from the visible end up to column x + w: eleven cells in all.
  for (int col = 3; col <= 11; ++col) EXPECT_EQ(console_.screen.CharAt(col, 3), ' ') << col;
}

TEST_F(FieldEditor, NumberEditorPutsBackTheBackgroundItFound) {
  console_.screen.SetTextAttr(0x47);  // grey on red
  console_.keys.Type("\r");
  EXPECT_EQ(EditNumber(5, 2, 2, 1, 15, 3), 3);
  // The grey on red that was in force becomes 0x4F: the red background found is kept and the
  // field's white foreground stays.
  EXPECT_EQ(console_.screen.TextAttr(), 0x4F);
  EXPECT_EQ(console_.screen.CharAt(5, 2), '3');
  EXPECT_EQ(console_.screen.AttrAt(5, 2), 0x4F);
}

TEST_F(FieldEditor, CursorShapeShowsTheModeAndTheModeIsKept) {
  console_.keys.Type("a").Extended(pc::scan::kInsert).Type("b\r");
  EditField(1, 1, 10, 1, 15, "");
  // Insert mode shows the underline; after Insert the block.
  const auto& seen = console_.seen;
  ASSERT_EQ(seen.size(), 4u);  // a, Insert, b, Enter
  // The first key is read in insert mode, shown by the underline; seen[2] is the read of b, after
  // Insert switched to overwrite.
  EXPECT_EQ(seen[0].shape, kUnderline);
  EXPECT_EQ(seen[2].shape, kBlock);
  EXPECT_FALSE(InsertMode());
  // The next field starts in overwrite mode.
  console_.keys.Extended(pc::scan::kHome).Type("X\r");
  // Overwrite mode carried over, so after Home the X replaces A instead of going in front of it.
  EXPECT_EQ(EditField(1, 2, 10, 1, 15, "ABC"), "XBC");
  EXPECT_EQ(console_.seen[4].shape, kBlock);
}

TEST_F(FieldEditor, AtTheCursorTheFieldStartsWhereTheCursorIs) {
  console_.screen.GotoXY(20, 7);
  console_.keys.Type("Z\r");
  // A column and row of 0 start the field at the cursor, 20,7; the Z replaces the default, and
  // cell 21 being blank shows no AAA was left behind.
  EXPECT_EQ(EditField(0, 0, 5, 0, 0, "AAA"), "Z");
  EXPECT_EQ(console_.screen.CharAt(20, 7), 'Z');
  EXPECT_EQ(console_.screen.CharAt(21, 7), ' ');
  EXPECT_EQ(console_.seen[0].column, 20);
}

TEST_F(FieldEditor, ControlCharactersAreStoredAndShownAsGlyphs) {
  console_.keys.Type("A\x07");
  console_.keys.Type("B\r");
  EXPECT_EQ(EditField(1, 1, 10, 1, 15, ""),
            "A\x07"
            "B");
  // While editing, the bell character is a glyph in its cell, not a sound or a move.
  EXPECT_EQ(console_.seen[1].column, 2);
}

}  // namespace
}  // namespace dl
