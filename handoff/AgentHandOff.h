// Hands a task list to the download manager's COM agent "KestrixAgent.Agent":
// one QueueTask per pair, then CommitBatch (or EndIncompleteBatch when the
// list ends before its count). Runs on a thread where the host initialised COM.
#pragma once

// True only when every pair was queued and CommitBatch succeeded. Never
// changes taskList; returns normally whatever the agent or COM does.
bool AgentHandOff(const char* taskList, bool commit);
