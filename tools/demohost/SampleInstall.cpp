// Lays out the sample download manager install and registers the stand-in
// agent, for a real browser whose native messaging host then drives the
// component. usage: kestrix_sample_install.exe INSTALL-FOLDER\ [--solid] [--delay MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness/HostFixtures.h"
#include "tools/demohost/DemoInstall.h"

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  DemoInstall install;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--solid") == 0) {
      install.solidBars = true;
    } else if (strcmp(argv[i], "--delay") == 0 && i + 1 < argc) {
      install.delayMs = atoi(argv[++i]);
    } else if (install.root.empty() && argv[i][0] != '-') {
      install.root = argv[i];
    } else {
      install.root.clear();
      break;
    }
  }
  if (install.root.empty() || install.delayMs <= 0) {
    printf("usage: kestrix_sample_install INSTALL-FOLDER\\ [--solid] [--delay MS]\n");
    return 2;
  }
  if (install.root.back() != '\\') install.root += '\\';

  printf("A sample download manager install in %s\n", install.root.c_str());
  if (!LayOutDemoInstall(install)) return 1;
  StandInAgentHandle agent;
  if (!agent.Loaded() || !agent.Register()) {
    printf("   cannot register KestrixTestAgent.dll\n");
    return 1;
  }
  printf("   the stand-in agent, registered as \"KestrixAgent.Agent\"\n");
  return 0;
}
