// Included by each Windows test program that tools/test runs under several
// locales: the run is under the code page it was started for
// (KESTRIX_CODE_PAGE), and the tables know that code page.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "tests/support/CodePages.h"

TEST(CodePageRun, IsTheOneTheRunWasStartedFor) {
  const char* wanted = getenv("KESTRIX_CODE_PAGE");
  if (wanted) {
    EXPECT_EQ(GetACP(), UINT(atoi(wanted)));
  }
  EXPECT_NE(SystemCodePageBit(), 0u) << "no table has rows for code page " << GetACP();
}
