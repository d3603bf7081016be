#include "recognition/SystemCodePage.h"

#include <windows.h>

CodePage SystemCodePage() {
  CPINFOEXA info;
  if (!GetCPInfoExA(CP_ACP, 0, &info)) return DescribeCodePage(GetACP(), nullptr, 0);
  return DescribeCodePage(info.CodePage, info.LeadByte, sizeof info.LeadByte);
}
