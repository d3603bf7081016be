// The component object as the browser sees it: interfaces, reference count
// and the element check's effect on the pending task list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "component/KestrixComponent.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr char kPrevious[] = "previous#@$@#1#@$@#http://old/#@$@#old#@$@#";

class ComponentTest : public ::testing::Test {
protected:
  void SetUp() override {
    component = new KestrixComponent();
    component->AddRef();
  }
  void TearDown() override { component->Release(); }

  KestrixComponent* component = nullptr;
};

TEST_F(ComponentTest, BothInterfacesGiveTheSamePointerAndCount) {
  void* asSupports = nullptr;
  void* asComponent = nullptr;
  ASSERT_EQ(component->QueryInterface(kISupportsIID, &asSupports), NS_OK);
  EXPECT_EQ(component->refCount, 2u);
  ASSERT_EQ(component->QueryInterface(kIKestrixComponentIID, &asComponent), NS_OK);
  EXPECT_EQ(component->refCount, 3u);
  EXPECT_EQ(asSupports, asComponent);
  EXPECT_EQ(asComponent, static_cast<IKestrixComponent*>(component));
  EXPECT_EQ(component->Release(), 2u);
  EXPECT_EQ(component->Release(), 1u);

  const nsIID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  void* place = &asSupports;
  EXPECT_EQ(component->QueryInterface(other, &place), NS_ERROR_NO_INTERFACE);
  EXPECT_EQ(place, nullptr);
  EXPECT_EQ(component->QueryInterface(kISupportsIID, nullptr), NS_ERROR_NULL_POINTER);
  EXPECT_EQ(component->refCount, 1u);
}

TEST(ComponentLifetime, LastReleaseDestroysAndAnswersZero) {
  KestrixComponent* component = new KestrixComponent();
  EXPECT_EQ(component->AddRef(), 1u);
  EXPECT_EQ(component->AddRef(), 2u);
  EXPECT_EQ(component->Release(), 1u);
  EXPECT_EQ(component->Release(), 0u);
}

TEST_F(ComponentTest, CheckElementOffersMediaAndLeavesOtherElementsAlone) {
  const std::string page = "http://site.example/dir/page.html";
  struct Row {
    const char* name;
    std::u16string page;
    std::u16string markup;
    std::string pending;  // empty: the previous list stays
  } rows[] = {
      {"embedded media, relative", Wide(page), u"<embed src=\"clip.swf\" width=\"400\">",
       page + "#@$@#1#@$@#http://site.example/dir/clip.swf#@$@##@$@#"},
      {"root-relative media", Wide(page), u"<object data=\"/media/talk.wmv\"></object>",
       page + "#@$@#1#@$@#http://site.example/media/talk.wmv#@$@##@$@#"},
      {"anchor that no rule admits, naming a media file", Wide(page),
       u"<a href=\"http://cdn.example/Song.mp3\">Song</a>",
       page + "#@$@#1#@$@#http://cdn.example/Song.mp3#@$@##@$@#"},
      {"plain element", Wide(page), u"<div class=\"x\">hello</div>", ""},
      {"anchor without media", Wide(page), u"<a href=\"http://x.example/\">x</a>", ""},
      {"empty page URL", u"", u"<embed src=\"clip.swf\">", ""},
      {"empty markup", Wide(page), u"", ""},
      {"page URL that does not fit", Wide(std::string(2048, 'p')), u"<embed src=\"clip.swf\">", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    strcpy(component->pendingTaskList, kPrevious);
    EXPECT_EQ(component->CheckElement(HostString(row.page), HostString(row.markup)), NS_OK);
    EXPECT_STREQ(component->pendingTaskList, row.pending.empty() ? kPrevious : row.pending.c_str());
  }
}

TEST_F(ComponentTest, HideFloatBarAnswersOkWithNothingShown) {
  EXPECT_EQ(component->HideFloatBar(), NS_OK);
  EXPECT_EQ(component->showTimerId, 0u);
}

}  // namespace
