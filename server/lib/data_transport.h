// The kept records' calls (vrkgame_storage.proto) over gRPC, served next
// to the lobby calls on the same server and port.
#pragma once

#include <grpcpp/grpcpp.h>

#include <memory>

#include "records.h"

namespace vrkserver {

std::unique_ptr<grpc::Service> MakeDataTransport(Records& records);

}  // namespace vrkserver
