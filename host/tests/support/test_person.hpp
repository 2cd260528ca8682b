// The person of the host tests: records what the screens show and answers from a script.
#pragma once

#include "objv/host/person.hpp"
#include "objv/host/process_scope.hpp"
#include "objv/toolkit/record_set.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace objv::host::testing {

class TestPerson : public Person {
public:
    TestPerson() { scope_.set_person(*this); }

    // What was shown, in order.
    std::vector<std::pair<MsgKind, std::string>> messages;
    std::vector<std::string> questions;
    std::vector<LookupRequest> lookups;
    std::vector<ChoiceRequest> lists;
    std::vector<std::string> waits; // "show N" and "hide"
    std::vector<std::pair<std::string, int>> helps;

    // Scripted answers, taken in order. A dialog without a queued answer fails the test.
    std::deque<bool> answers;
    std::deque<std::optional<int>> choices; // the row to choose (1-based), or none
    std::deque<std::optional<std::vector<std::string>>> list_answers;

    void show_message(MsgKind kind, const std::string& text) override {
        messages.emplace_back(kind, text);
    }
    bool confirm(const std::string& text, int) override {
        questions.push_back(text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    bool choose_row(const LookupRequest& request) override {
        lookups.push_back(request);
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected lookup: " << request.title;
            return false;
        }
        auto c = choices.front();
        choices.pop_front();
        if (!c)
            return false;
        request.source->record_set()->move_to(*c);
        return true;
    }
    std::optional<std::vector<std::string>> choose_rows(const ChoiceRequest& request) override {
        lists.push_back(request);
        if (list_answers.empty()) {
            ADD_FAILURE() << "unexpected list: " << request.title;
            return std::nullopt;
        }
        auto a = list_answers.front();
        list_answers.pop_front();
        return a;
    }
    void wait_shown(int kind) override { waits.push_back("show " + std::to_string(kind)); }
    void wait_hidden() override { waits.push_back("hide"); }
    void show_help(const std::string& file, int context) override {
        helps.emplace_back(file, context);
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.second);
        return out;
    }

private:
    ProcessScope scope_; // this person, while it lives
};

} // namespace objv::host::testing
