//===- SchedulerPassOptions.h - Registry options on passes ------*- C++ -*-===//
//
// Private to the passes that run a scheduler or verify a schedule. The
// options are declared from the registry's option table, as text: the
// registry parses and checks them (`parseSchedulerOptions`), so every value
// error is one message naming the option, the value and what is accepted,
// reported when the pipeline is built. (A typed option would be parsed by
// llvm::cl, which prints its own message to stderr and leaves MLIR's error
// empty.)
//
//===----------------------------------------------------------------------===//

#ifndef SSP_PASSES_SCHEDULERPASSOPTIONS_H
#define SSP_PASSES_SCHEDULERPASSOPTIONS_H

#include "ssp/Scheduling/Registry.h"

#include "mlir/Pass/Pass.h"
#include "llvm/ADT/StringExtras.h"

#include <memory>
#include <vector>

namespace orvane::ssp::sched {

/// One option of the registry declared on a pass, as text that the entry's
/// parser reads: its name, kind of value and help (with the default) are
/// the entry's.
class RegistryPassOption {
public:
  RegistryPassOption(mlir::Pass &pass, const SchedulerOptionInfo &info)
      : info(info), help(getOptionHelp(info)),
        text(pass, info.name, llvm::cl::desc(help),
             llvm::cl::value_desc(info.valueName), llvm::cl::init("")) {}

  const SchedulerOptionInfo &getInfo() const { return info; }
  /// Given at all (given empty is given).
  bool hasValue() const { return text.hasValue(); }
  const std::string &getText() const { return text; }

private:
  const SchedulerOptionInfo &info;
  /// Where the llvm::cl option reads its help.
  std::string help;
  mlir::Pass::Option<std::string> text;
};

class SchedulerPassOptions {
public:
  /// Declares the options on `pass`. With `model`, the pass schedules only
  /// that model, and the help and checks are about its schedulers.
  SchedulerPassOptions(mlir::Pass &pass, std::optional<ProblemKind> model)
      : model(model) {
    std::string names = model
                            ? llvm::join(getApplicableSchedulers(*model), ", ")
                            : getSchedulerNames();
    std::string defaultName =
        model ? getDefaultScheduler(*model).name.str() : "the model's own";
    schedulerHelp = "Scheduler: " + names + " (default: " + defaultName + ")";
    scheduler = std::make_unique<mlir::Pass::Option<std::string>>(
        pass, "scheduler", llvm::cl::desc(schedulerHelp),
        llvm::cl::value_desc("name"), llvm::cl::init(""));
    for (const SchedulerOptionInfo &info : getSchedulerOptions())
      values.push_back(std::make_unique<RegistryPassOption>(pass, info));
  }

  /// The options given, parsed and checked; a value given empty is an
  /// error, not "not given".
  llvm::Expected<SchedulerOptions> get() const {
    SchedulerOptionText text;
    if (scheduler->hasValue())
      text.scheduler = *scheduler;
    for (const std::unique_ptr<RegistryPassOption> &value : values)
      if (value->hasValue())
        text.values.push_back({value->getInfo().option, value->getText()});
    return parseSchedulerOptions(text, model);
  }

  /// For `Pass::initializeOptions` with its option string: reports a bad
  /// entry or value when the pipeline is built.
  mlir::LogicalResult
  check(llvm::StringRef optionText,
        llvm::function_ref<mlir::LogicalResult(const llvm::Twine &)>
            errorHandler) const {
    if (llvm::Error error = checkPassOptionSyntax(optionText))
      return errorHandler(llvm::toString(std::move(error)));
    llvm::Expected<SchedulerOptions> options = get();
    if (options)
      return mlir::success();
    return errorHandler(llvm::toString(options.takeError()));
  }

private:
  std::optional<ProblemKind> model;
  std::string schedulerHelp;
  std::unique_ptr<mlir::Pass::Option<std::string>> scheduler;
  std::vector<std::unique_ptr<RegistryPassOption>> values;
};

/// Between a scheduling pass (`Derived`) and its generated base class
/// (`Base`): holds the scheduler options for the model
/// `Derived::getScheduledModel()` (none: every model), declares them afresh
/// on each copy (the pass manager copies their values) and checks them when
/// the pipeline is built.
template <typename Derived, typename Base>
class SchedulerOptionsPass : public Base {
public:
  using Base::Base;
  SchedulerOptionsPass() = default;
  SchedulerOptionsPass(const SchedulerOptionsPass &other) : Base(other) {}

  mlir::LogicalResult
  initializeOptions(llvm::StringRef options,
                    llvm::function_ref<mlir::LogicalResult(const llvm::Twine &)>
                        errorHandler) override {
    if (mlir::failed(Base::initializeOptions(options, errorHandler)))
      return mlir::failure();
    return schedulerOptions.check(options, errorHandler);
  }

protected:
  SchedulerPassOptions schedulerOptions{*this, Derived::getScheduledModel()};
};

} // namespace orvane::ssp::sched

#endif // SSP_PASSES_SCHEDULERPASSOPTIONS_H
