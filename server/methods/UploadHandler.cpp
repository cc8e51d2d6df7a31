// "tavemo.userinfo.upload": a signed-in device's changed rows, acknowledged by their ids.

#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"
#include "server/rules/AccountUpload.h"

namespace tavemo::server {

void handleUpload(const RequestContext& context, Json& packet) {
  AccountUpload upload(context.database, context.request.uid, context.request.uuid);
  if (!upload.read(context.form) || !upload.apply()) {
    packet = failurePacket(upload.error().empty() ? "服务器暂时无法保存，请稍后再试" : upload.error());
    return;
  }
  packet = successPacket(upload.acknowledgement());
}

}  // namespace tavemo::server
