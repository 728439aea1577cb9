// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An unpack as its observer hears it, one line per call, for tests that
// compare what a person would be told.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "unpack/SkippedEntry.h"
#include "unpack/UnpackObserver.h"

namespace vantrel::test {

/// Every call as one line: "begin 3", "write out/a", "folder out/d/", "skip ...",
/// "failed ...", "done", "end 2 written".
class Transcript : public UnpackObserver {
public:
    std::size_t stopBefore = static_cast<std::size_t>(-1); ///< Continue says no at this entry (0-based)
    bool goOn = false;                                     ///< CouldNotWrite's answer: GoOn, or else Fail
    std::optional<AfterFailure> afterFailure;              ///< CouldNotWrite's answer, when not goOn's
    std::vector<ReplaceAnswer> answers;                    ///< AskReplace's answers in turn; Skip after them
    std::function<void(const ReplaceQuestion&)> onAsk;     ///< before each answer: what the user's other programs do
    std::function<void(const std::string&)> onWriting;     ///< after each Writing, with its destination
    bool tellsProgress = false;                            ///< "bytes N" and "writing ENTRY N" lines too
    std::vector<ReplaceQuestion> questions;
    std::vector<std::string> lines;

    void Begin(std::size_t entries) override { lines.push_back("begin " + std::to_string(entries)); }
    bool Continue() override { return m_entries++ != stopBefore; }
    void Written(const std::string& destination) override { lines.push_back("write " + Below(destination)); }
    void FolderMade(const std::string& directory) override { lines.push_back("folder " + Below(directory)); }
    void Skipped(const SkippedEntry& skipped) override { lines.push_back("skip " + DescribeSkip(skipped)); }
    void EntryDone() override { lines.push_back("done"); }
    void TotalBytes(std::uint64_t bytes) override
    {
        if (tellsProgress)
            lines.push_back("bytes " + std::to_string(bytes));
    }
    void Writing(const std::string& entry, const std::string& destination, std::uint64_t bytes) override
    {
        if (tellsProgress)
            lines.push_back("writing " + entry + " " + std::to_string(bytes));
        if (onWriting)
            onWriting(destination);
    }
    void Existed(const std::string& destination) override { lines.push_back("kept " + Below(destination)); }
    ReplaceAnswer AskReplace(const ReplaceQuestion& question) override
    {
        questions.push_back(question);
        const ReplaceAnswer answer = m_asked < answers.size() ? answers[m_asked] : ReplaceAnswer::Skip;
        ++m_asked;
        lines.push_back("ask " + question.entry + " at " + Below(question.destination));
        if (onAsk)
            onAsk(question);
        return answer;
    }
    AfterFailure CouldNotWrite(const FileError& error, const std::string& entry) override
    {
        // The reason as the message ends with it: 'Could not create "...": Is a directory.'
        const std::string message = error.what();
        const std::size_t reason = message.rfind("\": ");
        lines.push_back("failed " + entry + ": " + Below(error.Path()) + ": " +
                        (reason == std::string::npos ? message : message.substr(reason + 3, message.size() - reason - 4)));
        if (afterFailure)
            return *afterFailure;
        return goOn ? AfterFailure::GoOn : AfterFailure::Fail;
    }
    void End(const UnpackCounts& counts) override
    {
        lines.push_back("end " + std::to_string(counts.written) + " written, " + std::to_string(counts.failed) +
                        " failed");
    }

    std::string root;

private:
    std::string Below(const std::string& path) const { return path.substr(root.size()); }
    std::size_t m_entries = 0;
    std::size_t m_asked = 0;
};

} // namespace vantrel::test
