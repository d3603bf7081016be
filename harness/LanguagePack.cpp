/*
 * Writes a language pack as a chain of files in an InstallTree: the profile names a folder under
 * Languages, and Language.ini in that folder names the bitmaps beside it.
 * WriteStandardLanguagePack writes the whole chain, so the folder and bitmap names it repeats must
 * agree.
 */
#include "harness/LanguagePack.h"

void WriteLanguageConfig(const InstallTree& tree, int index, const std::string& folder) {
  // The index picks the key: index 2 with folder "English" writes CurrentLangIndex=2 and
  // LangValue2=English.
  std::string key = "LangValue" + std::to_string(index);
  tree.Write("Profiles\\UserConfig.ini", "[LanguageConfig]\r\nCurrentLangIndex=" + std::to_string(index) +
                                             "\r\n" + key + "=" + folder + "\r\n");
}

void WriteLanguageIni(const InstallTree& tree, const std::string& folder, const std::string& lines) {
  tree.Write("Languages\\" + folder + "\\Language.ini", "[BrowserExtension]\r\n" + lines);
}

static std::string Solid(int width, int height, unsigned colour) {
  // Splits 0xRRGGBB into channels: 0xC81E1E becomes 200, 30, 30.
  return InstallTree::SolidBitmap(width, height, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

std::string StandardTextLines() {
  return std::string("FloatBarMenu1=") + kStandardMenuText + "\r\nFloatBarForbidText=" + kStandardForbidText +
         "\r\nFloatBarForbidCaption=" + kStandardForbidCaption + "\r\n";
}

void WriteStandardLanguagePack(const InstallTree& tree, int width, int height, const std::string& textLines) {
  WriteLanguageConfig(tree, 0, "English");
  tree.Write("Languages\\English\\bar1.bmp", Solid(width, height, kNormalColour));
  // Larger, and its pressed colour only in the top-left width by height:
  // drawn from any other corner, or scaled, the bar shows another colour.
  tree.Write("Languages\\English\\bar2.bmp",
             InstallTree::Bitmap(width + 20, height + 6, [width, height](int x, int y) {
               // With a bar of 60 by 20 the bitmap is 80 by 26: (59, 19) still has the pressed
               // colour, (60, 19) the right one, (59, 20) the one below and (60, 20) the corner's.
               if (x < width && y < height) return kButtonDownColour;
               if (y < height) return kPressedRightColour;
               return x < width ? kPressedBelowColour : kPressedBelowRightColour;
             }));
  tree.Write("Languages\\English\\bar3.bmp", Solid(width, height, kMenuDownColour));
  WriteLanguageIni(tree, "English",
                   "FloatBarBmp1=bar1.bmp\r\nFloatBarBmp2=bar2.bmp\r\nFloatBarBmp3=bar3.bmp\r\n" + textLines);
}
