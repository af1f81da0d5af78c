// vorel ban add address|name|mail|word VALUE [--days N] [--reason TEXT],
// vorel ban list [--json], vorel ban remove ID: the board's bans
// (store/bans.h). A save that a ban matches is refused from then on.
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/one_line.h"
#include "base/value.h"
#include "operators/command.h"
#include "operators/operator_error.h"
#include "operators/shell_actor.h"
#include "store/bans.h"

namespace vorel::operators {
namespace {

std::string TimeText(std::int64_t unix_seconds) {
  return Value(clock::LocalTimeOf(unix_seconds)).ToText();
}

// CLI11 fills the fields while it parses, and Run() then takes the branch of the subcommand that
// was given. The options are bound to the fields by reference, so the object must live until
// parsing is over.
class BanCommand : public Command {
 public:
  explicit BanCommand(CLI::App& app) {
    // Exactly one subcommand must be given, which is why Run() has no branch for none.
    app.require_subcommand(1);
    add_ =
        app.add_subcommand("add", "Ban an address or CIDR range, a name, a mail address or a word");
    // Run() dereferences BanKindNamed(kind_) without a test, so each name let through here must be
    // one that function knows.
    add_->add_option("KIND", kind_, "address, name, mail or word")
        ->required()
        ->check(CLI::IsMember({"address", "name", "mail", "word"}));
    add_->add_option("VALUE", value_,
                     "The address or range (192.0.2.0/24, 2001:db8::/32), name, mail address "
                     "(or @domain) or word")
        ->required();
    // As 0 and less are turned away here, a days_ of 0 can only mean that the option was not
    // given.
    add_->add_option("--days", days_, "Days the ban holds (without it: until removed)")
        ->check(CLI::PositiveNumber);
    add_->add_option("--reason", reason_, "Why, for the operators' own record");
    list_ = app.add_subcommand("list", "List the bans, oldest first");
    list_->add_flag("--json", json_, "One JSON object per line");
    remove_ = app.add_subcommand("remove", "Remove a ban by its ID");
    remove_->add_option("ID", id_, "The ban's ID (see ban list)")->required();
    // An option the subcommand doesn't know is passed up to its parent, so the parent's options
    // may also stand after the subcommand's name.
    for (CLI::App* sub : {add_, list_, remove_}) sub->fallthrough();
  }

  int Run(CommandContext& context) override {
    const std::string who = ShellUser();
    const store::Actor actor = ShellActor(who);
    // Taken once, so that every ban of a listing is judged against the same moment.
    const std::int64_t now = actor.now;
    if (add_->parsed()) {
      std::optional<std::int64_t> days;
      if (days_ > 0) days = days_;
      const store::Ban ban = store::AddBan(
          context.connection, {*store::BanKindNamed(kind_), value_, reason_, days}, actor);
      std::cout << "added ban " << ban.id << ": " << Line(ban) << "\n";
    } else if (list_->parsed()) {
      for (const store::Ban& ban : store::ListBans(context.connection)) {
        if (json_) {
          // The ordered type keeps the keys as written here. A ban without an end gets a null
          // "expires" and is in force; one whose end equals now no longer is, the same limit at
          // which the plain listing says [expired].
          const nlohmann::ordered_json line = {
              {"id", ban.id},
              {"kind", store::BanKindName(ban.kind)},
              {"value", ban.value},
              {"reason", ban.reason},
              {"added", TimeText(ban.added)},
              {"expires", ban.expires ? nlohmann::ordered_json(TimeText(*ban.expires))
                                      : nlohmann::ordered_json()},
              {"in_force", !ban.expires || *ban.expires > now}};
          // The indent of -1 keeps the object on one line. Bytes that are not valid UTF-8 are
          // replaced, where dump() would by default throw and cut the listing short.
          std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
          std::cout << ban.id << "  " << Line(ban)
                    << (ban.expires && *ban.expires <= now ? "  [expired]" : "") << "\n";
        }
      }
    } else if (remove_->parsed()) {
      if (!store::RemoveBan(context.connection, id_, actor)) {
        throw OperatorError("there is no ban " + std::to_string(id_) + " (see vorel ban list)");
      }
      std::cout << "removed ban " << id_ << "\n";
    }
    return 0;
  }

 private:
  // Value and reason were typed by someone, so both go through OnOneLine to keep a ban to one
  // line.
  static std::string Line(const store::Ban& ban) {
    return std::string(store::BanKindName(ban.kind)) + " " +
           OnOneLine(ban.value, OneLine::kTypedText) + "  added " + TimeText(ban.added) + "  " +
           (ban.expires ? "until " + TimeText(*ban.expires) : std::string("until removed")) +
           (ban.reason.empty() ? "" : "  " + OnOneLine(ban.reason, OneLine::kTypedText));
  }

  // The parent CLI::App owns the subcommands; these pointers serve to ask which one was parsed.
  CLI::App* add_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* remove_ = nullptr;
  std::string kind_;
  std::string value_;
  std::int64_t days_ = 0;
  std::string reason_;
  bool json_ = false;
  std::int64_t id_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeBanCommand(CLI::App& app) { return std::make_unique<BanCommand>(app); }

}  // namespace vorel::operators
