#include "siterules-check/CheckReport.h"

#include <string>

#include "elementcheck/ElementCheck.h"
#include "handoff/TaskList.h"
#include "siterules/SiteRuleList.h"

namespace {

constexpr size_t kEntryLimit = 80;  // longer entries are shortened in the reasons

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Entry(const std::string& text) {
  if (text.size() <= kEntryLimit) return Quoted(text);
  return Quoted(text.substr(0, kEntryLimit - 3) + "...");
}

std::string QuotedList(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += (text.empty() ? "" : ", ") + Entry(entry);
  return text;
}

std::string Json(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (byte < 0x20 || byte >= 0x7f) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 15];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string JsonList(const std::vector<std::string>& entries) {
  std::string json = "[";
  for (size_t i = 0; i < entries.size(); ++i) json += (i ? ", " : "") + Json(entries[i]);
  return json + "]";
}

// Why a condition failed, in words.
std::string Reason(const RuleVerdict& rule) {
  const MatchListField& field = kMatchListFields[rule.condition];
  const char* url = field.page ? "the page URL" : "the link";
  switch (field.test) {
    case MatchTest::kAny:
      if (rule.entries.size() == 1) return QuotedList(rule.entries) + " does not occur in " + url;
      return "none of " + QuotedList(rule.entries) + " occurs in " + url;
    case MatchTest::kAll:
      return QuotedList(rule.entries) + " does not occur in " + url;
    case MatchTest::kNone:
      return QuotedList(rule.entries) + " occurs in " + url;
    default:
      return std::string("every entry occurs in ") + url + ": " + QuotedList(rule.entries);
  }
}

// The name other tools see for a condition's failure.
const char* TestName(size_t condition) {
  switch (kMatchListFields[condition].test) {
    case MatchTest::kAny:
      return "none occurs";
    case MatchTest::kAll:
      return "one does not occur";
    case MatchTest::kNone:
      return "one occurs";
    default:
      return "all occur";
  }
}

const char* OutcomeName(RuleOutcome outcome) {
  switch (outcome) {
    case RuleOutcome::kFails:
      return "fails";
    case RuleOutcome::kMatches:
      return "matches";
    default:
      return "not looked at";
  }
}

// Why the task list reader would not read the pending task list back.
std::string RefusalReason(const Explanation& explanation) {
  const PendingListFault& refusal = explanation.refusal;
  const char* name = "the page URL";
  std::string text = explanation.page;
  size_t limit = kReferringPageLimit;
  if (refusal.field == PendingField::kLink) {
    name = explanation.admitted ? "the link" : "the media URL";
    text = explanation.admitted ? explanation.link : explanation.mediaUrl;
    limit = kUrlLimit;
  } else if (refusal.field == PendingField::kComment) {
    name = "the link text";
    text = explanation.linkText;
    limit = kCommentLimit;
  }
  switch (refusal.fault) {
    case FieldFault::kOverLimit:
      return std::string(name) + " is " + std::to_string(text.size()) + " bytes, more than the " +
             std::to_string(limit) + " the download manager reads of it";
    case FieldFault::kHoldsNul:
      return std::string(name) + " holds a NUL byte";
    case FieldFault::kHoldsSeparator:
      return std::string(name) + " holds the field separator \"#@$@#\"";
    default:
      return std::string(name) + " ends in \"#@$@\", which runs into the field separator";
  }
}

}  // namespace

void PrintLint(FILE* out, const char* file, const std::vector<SiteRuleFinding>& findings) {
  for (const SiteRuleFinding& finding : findings)
    fprintf(out, "%s:%lu: %s\n", file, (unsigned long)finding.line, finding.message.c_str());
  if (findings.empty())
    fprintf(out, "%s: no findings\n", file);
  else
    fprintf(out, "%s: %lu finding%s\n", file, (unsigned long)findings.size(),
            findings.size() == 1 ? "" : "s");
}

void PrintLintJson(FILE* out, const char* file, const std::vector<SiteRuleFinding>& findings) {
  fprintf(out, "{\"file\": %s, \"findings\": [", Json(file).c_str());
  for (size_t i = 0; i < findings.size(); ++i)
    fprintf(out, "%s\n  {\"line\": %lu, \"kind\": %s, \"message\": %s}", i ? "," : "",
            (unsigned long)findings[i].line, Json(findings[i].kind).c_str(),
            Json(findings[i].message).c_str());
  fprintf(out, "%s], \"count\": %lu}\n", findings.empty() ? "" : "\n", (unsigned long)findings.size());
}

void PrintExplanation(FILE* out, const char* file, const Explanation& explanation) {
  fprintf(out, "page %s\n", Quoted(explanation.page).c_str());
  if (explanation.ignored && !PageUrlFits(explanation.page.c_str()) && !explanation.page.empty()) {
    fprintf(out, "page: the component does nothing with a page URL of more than %lu bytes\n",
            (unsigned long)(kPageUrlSize - 1));
  } else if (explanation.ignored && explanation.fromMarkup) {
    fprintf(out, "markup: the component does nothing with an empty page URL or markup\n");
  } else if (explanation.ignored) {
    fprintf(out, "page: the component does nothing with an empty page URL\n");
  } else if (explanation.fromMarkup && !explanation.anchor) {
    fprintf(out, "markup: no anchor with a link, so no rule is consulted\n");
  } else if (explanation.fromMarkup) {
    fprintf(out, "markup: an anchor with link %s (lower-cased for the rules)\n", Quoted(explanation.link).c_str());
  } else {
    fprintf(out, "link %s\n", Quoted(explanation.writtenLink).c_str());
    if (explanation.link != explanation.writtenLink)
      fprintf(out, "note: the rules judge it lower-cased, as the component does: %s\n",
              Quoted(explanation.link).c_str());
  }
  for (const RuleVerdict& rule : explanation.rules) {
    fprintf(out, "%s:%lu: [%s] ", file, (unsigned long)rule.line, rule.name.c_str());
    if (rule.outcome == RuleOutcome::kMatches)
      fprintf(out, "matches\n");
    else if (rule.outcome == RuleOutcome::kNotLookedAt)
      fprintf(out, "not looked at: the first rule that matches decides\n");
    else
      fprintf(out, "fails %s: %s\n", kMatchListFields[rule.condition].name, Reason(rule).c_str());
  }
  if (explanation.refused && explanation.admitted) {
    fprintf(out, "admitted by [%s], but not offered: %s, so the component takes its bar away\n",
            explanation.rules[explanation.rule].name.c_str(), RefusalReason(explanation).c_str());
    return;
  }
  if (explanation.refused) {
    if (explanation.anchor)
      fprintf(out, "not admitted: %s\n",
              explanation.rules.empty() ? "the file holds no rule" : "no rule matches");
    fprintf(out, "media path: %s is not offered: %s, so the component takes its bar away\n",
            Quoted(explanation.mediaUrl).c_str(), RefusalReason(explanation).c_str());
    return;
  }
  if (explanation.admitted) {
    const RuleVerdict& rule = explanation.rules[explanation.rule];
    fprintf(out, "admitted by [%s] at offsets %d,%d (\"ShowPosition\" %s)\n", rule.name.c_str(),
            int(explanation.x), int(explanation.y), Quoted(explanation.showPosition).c_str());
    if (explanation.fromMarkup) fprintf(out, "link text %s\n", Quoted(explanation.linkText).c_str());
    return;
  }
  if (explanation.ignored) return;
  if (explanation.anchor)
    fprintf(out, "not admitted: %s\n",
            explanation.rules.empty() ? "the file holds no rule" : "no rule matches");
  if (!explanation.mediaTried)
    fprintf(out, "media path: not tried without --markup\n");
  else if (explanation.media)
    fprintf(out, "media path: %s is offered at offsets %d,%d\n", Quoted(explanation.mediaUrl).c_str(),
            int(kPresetOffset), int(kPresetOffset));
  else
    fprintf(out, "media path: the markup names no media file, so nothing is offered\n");
}

void PrintExplanationJson(FILE* out, const char* file, const Explanation& explanation) {
  fprintf(out, "{\"file\": %s, \"page\": %s, ", Json(file).c_str(), Json(explanation.page).c_str());
  if (explanation.fromMarkup)
    fprintf(out, "\"markup\": %s, ", explanation.ignored ? "\"ignored\"" : "\"read\"");
  else if (explanation.ignored)
    fprintf(out, "\"ignored\": true, ");
  const std::string& link = explanation.fromMarkup ? explanation.link : explanation.writtenLink;
  fprintf(out, "\"link\": %s,", explanation.anchor ? Json(link).c_str() : "null");
  if (!explanation.fromMarkup && explanation.link != explanation.writtenLink)
    fprintf(out, " \"judgedAs\": %s,", Json(explanation.link).c_str());
  fprintf(out, "\n \"rules\": [");
  for (size_t i = 0; i < explanation.rules.size(); ++i) {
    const RuleVerdict& rule = explanation.rules[i];
    fprintf(out, "%s\n  {\"name\": %s, \"line\": %lu, \"result\": \"%s\"", i ? "," : "",
            Json(rule.name).c_str(), (unsigned long)rule.line, OutcomeName(rule.outcome));
    if (rule.outcome == RuleOutcome::kFails)
      fprintf(out, ", \"condition\": \"%s\", \"test\": \"%s\", \"entries\": %s",
              kMatchListFields[rule.condition].name, TestName(rule.condition),
              JsonList(rule.entries).c_str());
    fprintf(out, "}");
  }
  fprintf(out, "%s],\n \"admitted\": %s", explanation.rules.empty() ? "" : "\n",
          explanation.admitted && !explanation.refused ? "true" : "false");
  if (explanation.refused) {
    if (explanation.admitted) fprintf(out, ", \"rule\": %s", Json(explanation.rules[explanation.rule].name).c_str());
    if (!explanation.admitted) fprintf(out, ", \"media\": %s", Json(explanation.mediaUrl).c_str());
    fprintf(out, ", \"refused\": %s", Json(RefusalReason(explanation)).c_str());
  } else if (explanation.admitted) {
    fprintf(out, ", \"rule\": %s, \"showPosition\": %s, \"offsets\": [%d, %d]",
            Json(explanation.rules[explanation.rule].name).c_str(), Json(explanation.showPosition).c_str(),
            int(explanation.x), int(explanation.y));
    if (explanation.fromMarkup) fprintf(out, ", \"linkText\": %s", Json(explanation.linkText).c_str());
  } else if (explanation.mediaTried) {
    fprintf(out, ", \"media\": %s", explanation.media ? Json(explanation.mediaUrl).c_str() : "null");
  }
  fprintf(out, "}\n");
}
