//===- PrintBounds.cpp - The ssp-print-bounds pass ------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Passes.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPPRINTBOUNDS
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace orvane::ssp;

namespace {
// TODO: text and JSON reports.
struct PrintBoundsPass : impl::SSPPrintBoundsBase<PrintBoundsPass> {
  using Base::Base;
  void runOnOperation() override { markAllAnalysesPreserved(); }
};
} // namespace
