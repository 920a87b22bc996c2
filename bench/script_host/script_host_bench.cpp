// What data loaders pay: a short-lived VM that runs one data file written as a
// table of tables and reads every record back through the slot getters; and
// the motion-command parse that every skill command list runs per command.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/motion_command.h"
#include "core/script_handle.h"
#include "script_table_writer.h"

using namespace core;

namespace {

// Record i is derived from its index alone, so the text is the same on every run: record 2 has id
// 2, name "object_2", pos [6, 1.0, -2] and scale 1.25.
std::string DataFile(int records) {
  using sqtable::Value;
  Value list = Value::Array({});
  for (int i = 0; i < records; ++i) {
    list.items.push_back(Value::Table({
        {"id", Value::Int(i)},
        {"name", Value::String("object_" + std::to_string(i))},
        {"pos", Value::Array({Value::Int(i * 3), Value::Float(i * 0.5f), Value::Int(-i)})},
        {"scale", Value::Float(1.25f)},
    }));
  }
  std::string text, error;
  sqtable::WriteScriptTable("Objects", Value::Table({{"list", list}}), &text, &error);
  return text;
}

void BM_LoadAndReadDataTable(benchmark::State& state) {
  const std::string text = DataFile(static_cast<int>(state.range(0)));
  int64_t sum = 0;
  for (auto _ : state) {
    // The text is built before the loop, so an iteration pays for creating the VM, running the
    // script and reading it back. The list and the objects are declared after the VM and are
    // therefore released before it is destroyed.
    CSquirrel vm(1024);
    vm.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "objects");
    SQ_ObjectArray list(GetSlotObject(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "Objects"), "list"));
    for (int32_t i = 0; i < list.GetLength(); ++i) {
      Sqrat::Object o;
      if (!list.GetAt(&o, i)) continue;
      int32_t pos[4] = {};
      // Summing the fields, and handing the name to DoNotOptimize, keeps the compiler from
      // dropping the reads. pos has room for four values though a record supplies three.
      sum += GetSlotInt(o, "id", 0) + ReadIntArray4(GetSlotObject(o, "pos"), pos) + pos[0];
      benchmark::DoNotOptimize(GetSlotString(o, "name", ""));
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadAndReadDataTable)->Arg(16)->Arg(256);

void BM_ParseCommands(benchmark::State& state) {
  const std::vector<const char*> texts = {"236A", "623C", "_2_30:8A", "@R,1@A", "41236B+C", "@L,10,5@@X,6,B@2A",
                                          "!236", "@T,6,15@@D,3@214D"};
  size_t steps = 0;
  for (auto _ : state) {
    for (const char* t : texts) {
      // A new parser for each text keeps the steps of one command out of the count of the next.
      CCommandParser p;
      p.result = p.Parse(t) ? 1 : 0;
      steps += p.steps.size();
    }
  }
  benchmark::DoNotOptimize(steps);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_ParseCommands);

}  // namespace
