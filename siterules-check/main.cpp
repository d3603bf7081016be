// siterules-check: lint a site rules file, or explain how the component
// judges a link against it. Exit 0: nothing found / admitted; 1: findings /
// not admitted; 2: a usage or file error.
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "recognition/CodePage.h"
#ifdef _WIN32
#include "recognition/SystemCodePage.h"
#endif
#include "siterules-check/CheckReport.h"
#include "siterules-check/SiteRuleExplain.h"
#include "siterules/SiteRuleLint.h"

namespace {

constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kError = 2;

constexpr char kUsage[] =
    "usage: siterules-check lint [--json] FILE\n"
    "       siterules-check explain [--json] FILE --page URL (--link URL | --markup MARKUP)\n";

struct Arguments {
  const char* command = nullptr;
  const char* file = nullptr;
  const char* page = nullptr;
  const char* link = nullptr;
  const char* markup = nullptr;
  bool json = false;
};

int Usage(const char* problem) {
  if (problem) fprintf(stderr, "siterules-check: %s\n", problem);
  fputs(kUsage, stderr);
  return kError;
}

// Null when the arguments are good, else what is wrong with them.
const char* ReadArguments(int argc, char** argv, Arguments* arguments) {
  if (argc < 2) return "no command";
  arguments->command = argv[1];
  bool explain = strcmp(argv[1], "explain") == 0;
  if (!explain && strcmp(argv[1], "lint") != 0) return "unknown command";
  for (int i = 2; i < argc; ++i) {
    const char* argument = argv[i];
    const char** value = nullptr;
    if (strcmp(argument, "--json") == 0) {
      arguments->json = true;
      continue;
    }
    if (explain && strcmp(argument, "--page") == 0) value = &arguments->page;
    if (explain && strcmp(argument, "--link") == 0) value = &arguments->link;
    if (explain && strcmp(argument, "--markup") == 0) value = &arguments->markup;
    if (value) {
      if (i + 1 >= argc) return "an option without its value";
      if (*value) return "an option given twice";
      *value = argv[++i];
      continue;
    }
    if (argument[0] == '-' && argument[1] == '-') return "unknown option";
    if (arguments->file) return "more than one file";
    arguments->file = argument;
  }
  if (!arguments->file) return "no file";
  if (!explain) return nullptr;
  if (!arguments->page) return "no --page";
  if (!arguments->link == !arguments->markup) return "give one of --link and --markup";
  return nullptr;
}

int CannotRead(const char* file) {
  fprintf(stderr, "siterules-check: cannot read %s\n", file);
  return kError;
}

// Markup and rules as the component would see them: in the system code page
// on Windows; elsewhere command lines are UTF-8.
CodePage SystemTextCodePage() {
#ifdef _WIN32
  return SystemCodePage();
#else
  return Utf8CodePage();
#endif
}

int Lint(const Arguments& arguments) {
  std::vector<SiteRuleFinding> findings;
  if (!LintSiteRulesFile(SystemTextCodePage(), arguments.file, &findings)) return CannotRead(arguments.file);
  if (arguments.json)
    PrintLintJson(stdout, arguments.file, findings);
  else
    PrintLint(stdout, arguments.file, findings);
  return findings.empty() ? kClean : kFound;
}

int Explain(const Arguments& arguments) {
  Explanation explanation;
  if (!ExplainSiteRules(SystemTextCodePage(), arguments.file, arguments.page, arguments.link, arguments.markup,
                        &explanation))
    return CannotRead(arguments.file);
  if (arguments.json)
    PrintExplanationJson(stdout, arguments.file, explanation);
  else
    PrintExplanation(stdout, arguments.file, explanation);
  return explanation.admitted && !explanation.refused ? kClean : kFound;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // '\n' alone, as on every other system, so that output compares equal.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Arguments arguments;
  if (const char* problem = ReadArguments(argc, argv, &arguments)) return Usage(problem);
  int status = strcmp(arguments.command, "lint") == 0 ? Lint(arguments) : Explain(arguments);
  fflush(stdout);
  return status;
}
