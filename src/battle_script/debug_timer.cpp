/*
 * A stopwatch on the platform performance counter, and the binding that hands it to scripts.
 * Starting and stopping store raw counts; they become seconds only when a time is asked for.
 * PTClass adds a stopped state to CProcTimer: once stopped, a timer answers from its stored
 * counts, while a running one reads the counter again and moves the stored end.
 */
#include "battle_script/debug_timer.h"

#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "platform/perf_counter.h"

using namespace squirrel;

namespace battle_script {

void CProcTimer::Start() { start_ = vrk::PerfCounterNow(); }

void CProcTimer::Stop() {
  end_ = vrk::PerfCounterNow();
  frequency_ = vrk::PerfCounterFrequency();
}

double CProcTimer::NowTime() {
  frequency_ = vrk::PerfCounterFrequency();
  if (frequency_ == 0) return 0.0;
  end_ = vrk::PerfCounterNow();
  return StoredTime();
}

int64_t CProcTimer::NowCount() {
  frequency_ = vrk::PerfCounterFrequency();
  if (frequency_ == 0) return 0;
  end_ = vrk::PerfCounterNow();
  return end_ - start_;
}

double CProcTimer::StoredTime() const {
  if (frequency_ == 0) return 0.0;
  // Both counts are converted before dividing, so fractions survive: 3,000,000 ticks at 10,000,000
  // per second give 0.3.
  return static_cast<double>(end_ - start_) / static_cast<double>(frequency_);
}

namespace BtlSqDebugCode {

void PTClass::Start() {
  stopped_ = false;
  CProcTimer::Start();
}

void PTClass::Stop() {
  // A second stop, including the destructor's, must not move the end count already stored.
  if (stopped_) return;
  CProcTimer::Stop();
  stopped_ = true;
}

double PTClass::NowTime() { return stopped_ ? StoredTime() : CProcTimer::NowTime(); }

void PTClass::SetName(Sqrat::Object name) {
  name_.clear();
  HSQUIRRELVM v = name.GetVM();
  if (v == nullptr || name.GetType() == OT_NULL) return;
  // sq_tostring pushes its result above the pushed value, so restoring the saved top drops both.
  // The text belongs to the VM and is copied before that.
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, name.GetObject());
  sq_tostring(v, -1);
  const SQChar* text = nullptr;
  if (SQ_SUCCEEDED(sq_getstring(v, -1, &text)) && text != nullptr) name_.assign(text, static_cast<size_t>(sq_getsize(v, -1)));
  sq_settop(v, top);
}

}  // namespace BtlSqDebugCode

namespace {

void BindProcTimer(Sqrat::Table& table) {
  using BtlSqDebugCode::PTClass;
  Sqrat::Class<PTClass> cls(table.GetVM());
  cls.Func("ReStart", &PTClass::ReStart)
      .Func("End", &PTClass::End)
      .Func("SetName", &PTClass::SetName)
      .Func("GetTime", &PTClass::GetTime)
      .Func("GetNowTime", &PTClass::GetNowTime)
      .Func("PrintTime_Int", &PTClass::PrintTime_Int)
      .Func("PrintNowTime_Int", &PTClass::PrintNowTime_Int)
      .Func("EndPrint_Off", &PTClass::EndPrint_Off);
  table.Bind("ProcTimer", cls);
}

}  // namespace

extern const BindingFamily kDebugTimerFamily{.table = "BMvDeb", .bind_classes = &BindProcTimer};

}  // namespace battle_script
