// vorel moderator add NAME, vorel moderator password NAME, vorel moderator
// remove NAME and vorel moderator list [--json]: the accounts of the
// moderators' console (store/moderators.h). A password is taken as
// operators/password_entry.h says and kept only as its Argon2id hash.
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/password_hash.h"
#include "base/value.h"
#include "operators/command.h"
#include "operators/operator_error.h"
#include "operators/password_entry.h"
#include "operators/shell_actor.h"
#include "store/moderators.h"

namespace vorel::operators {
namespace {

// The constructor builds four subcommands, and Run asks each whether it was parsed. The options
// write into this object's members, so it has to live through the parse and the run.
class ModeratorCommand : public Command {
 public:
  explicit ModeratorCommand(CLI::App& app) {
    // Exactly one subcommand is accepted, so one branch of Run applies and the three that take
    // NAME can share name_.
    app.require_subcommand(1);
    add_ = app.add_subcommand("add", "Add a moderator, asking for the password");
    password_ = app.add_subcommand("password", "Give a moderator a new password");
    remove_ = app.add_subcommand("remove", "Remove a moderator and end their sessions");
    list_ = app.add_subcommand("list", "List the moderators by name");
    for (CLI::App* sub : {add_, password_, remove_}) {
      sub->add_option("NAME", name_, "The moderator's name")->required();
    }
    for (CLI::App* sub : {add_, password_}) {
      sub->add_option("--password-file", password_file_,
                      "Read the password from the first line of FILE");
    }
    list_->add_flag("--json", json_, "One JSON object per line");
    // An option the subcommand doesn't know is passed up to its parent, so a parent's options may
    // also stand after the subcommand.
    for (CLI::App* sub : {add_, password_, remove_, list_}) sub->fallthrough();
  }

  int Run(CommandContext& context) override {
    const std::string who = ShellUser();
    if (add_->parsed()) {
      // The password is read and hashed before the store is called, so a failed entry adds
      // nothing.
      const std::string hash = passwords::HashPassword(ReadNewPassword(password_file_));
      store::AddModerator(context.connection, name_, hash, ShellActor(who));
      std::cout << "added moderator " << name_ << "\n";
    } else if (password_->parsed()) {
      // Asked first, so that a mistyped name fails before anyone is made to enter a password.
      RequireModerator(context);
      const std::string hash = passwords::HashPassword(ReadNewPassword(password_file_));
      // The name is tested again through the result, as the moderator may have been removed while
      // the password was being typed.
      if (!store::SetModeratorPassword(context.connection, name_, hash, ShellActor(who))) {
        throw NoSuchModerator();
      }
      std::cout << "moderator " << name_ << " has a new password\n";
    } else if (remove_->parsed()) {
      // Nothing is prompted for here, so the result alone is enough to tell an unknown name.
      if (!store::RemoveModerator(context.connection, name_, ShellActor(who))) {
        throw NoSuchModerator();
      }
      std::cout << "removed moderator " << name_ << "\n";
    } else if (list_->parsed()) {
      // With no moderators this prints nothing, and the command still returns 0.
      for (const store::Moderator& moderator : store::ListModerators(context.connection)) {
        const std::string added = Value(clock::LocalTimeOf(moderator.added)).ToText();
        if (json_) {
          const nlohmann::ordered_json line = {{"name", moderator.name}, {"added", added}};
          std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
          std::cout << moderator.name << "  added " << added << "\n";
        }
      }
    }
    return 0;
  }

 private:
  // Returns the error and leaves the throw to the caller, so that both ways of finding a name
  // missing give the same text.
  OperatorError NoSuchModerator() const {
    return OperatorError("there is no moderator " + name_ + " (see vorel moderator list)");
  }
  void RequireModerator(CommandContext& context) const {
    if (!store::ModeratorNamed(context.connection, name_)) throw NoSuchModerator();
  }

  // The app owns the subcommands; these pointers only serve to ask which one was parsed.
  CLI::App* add_ = nullptr;
  CLI::App* password_ = nullptr;
  CLI::App* remove_ = nullptr;
  CLI::App* list_ = nullptr;
  std::string name_;
  std::string password_file_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeModeratorCommand(CLI::App& app) {
  return std::make_unique<ModeratorCommand>(app);
}

}  // namespace vorel::operators
