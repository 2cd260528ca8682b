// The sales-target screen's last branch, store and month, kept between desktop sessions so that
// the next session starts the screen with them. The screen's own start stays as it is (it takes
// the shell's branch and puts the focus on the branch field), and so do its checks: the branch
// becomes the shell's current branch as a configured one would, and the store and month are
// typed into the filter as the person would.
#pragma once

#include "objv/toolkit/observer.hpp"
#include "objv/wire/packet.hpp"

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace objv::shell::qt {

struct LastFilter {
    std::string branch, store;
    std::optional<wire::Date> month; // its first day
    bool operator==(const LastFilter&) const = default;
};

// In the desktop's settings, beside the window layout.
LastFilter read_last_filter(const QSettings& prefs);
void write_last_filter(QSettings& prefs, const LastFilter& filter);

class LastFilterKeeper {
public:
    explicit LastFilterKeeper(LastFilter remembered);
    LastFilterKeeper(const LastFilterKeeper&) = delete;
    LastFilterKeeper& operator=(const LastFilterKeeper&) = delete;

    // Before the first screen opens (after sign-in): the remembered branch becomes the shell's
    // current branch for the session, with its name, when the configuration gives none, the
    // signed-in user may use it and it still exists. A configured branch always wins.
    void adopt_branch(bool branch_configured);
    // Right after the screen opened: the remembered store (when the screen is on the remembered
    // branch) and month typed into its filter, the focus left where the screen put it.
    void fill_screen();
    // What to keep: the filter as it is while the screen is open, else as it was when the screen
    // last closed (the remembered one when it never opened).
    LastFilter last() const;

private:
    LastFilter remembered_;
    std::shared_ptr<LastFilter> closed_; // shared with the screen's wrapped close rule
    tk::Subscription added_;
};

} // namespace objv::shell::qt
