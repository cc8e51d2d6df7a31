// "tavemo.device.register": remembers a device's push token and what it reported about itself.

#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"

namespace tavemo::server {

namespace {
// The order here is the column order of the INSERT below: deviceuid is bound first, these nine
// follow, then uid, client, registered and updated. Moving or adding a name without changing the
// column list, the placeholders and the update list would store values under the wrong columns.
const char* const kReportedFields[] = {"devicetoken", "appname",    "appversion", "devicename", "devicemodel",
                                       "deviceversion", "pushbadge", "pushalert",  "pushsound"};
}  // namespace

void handleDeviceRegister(const RequestContext& context, Json& packet) {
  const SignedRequest& request = context.request;
  if (request.parameter("task") != "register") {
    packet = failurePacket("不支持的设备任务");
    return;
  }
  std::string deviceUid = request.parameter("deviceuid");
  if (deviceUid.empty()) {
    packet = failurePacket("缺少设备标识");
    return;
  }
  ServerDatabase::Values values{deviceUid};
  for (const char* field : kReportedFields) values.push_back(request.parameter(field));
  // A request signed without a user stores "0", and a later registration overwrites uid, so the
  // row follows whoever the latest registration was signed for.
  values.push_back(request.hasUser() ? request.uid : "0");
  values.push_back(request.client);
  values.push_back(context.now);
  values.push_back(context.now);
  // On first insert registered and updated hold the same time. The conflict branch leaves
  // registered out, so a device that reports again keeps its first registration time while updated
  // moves on.
  bool stored = context.database.execute(
      "INSERT INTO devices (deviceuid, devicetoken, appname, appversion, devicename, devicemodel, deviceversion, "
      "pushbadge, pushalert, pushsound, uid, client, registered, updated) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (deviceuid) DO UPDATE SET devicetoken = excluded.devicetoken, appname = excluded.appname, "
      "appversion = excluded.appversion, devicename = excluded.devicename, devicemodel = excluded.devicemodel, "
      "deviceversion = excluded.deviceversion, pushbadge = excluded.pushbadge, pushalert = excluded.pushalert, "
      "pushsound = excluded.pushsound, uid = excluded.uid, client = excluded.client, updated = excluded.updated",
      values);
  if (!stored) {
    packet = failurePacket("服务器暂时无法保存，请稍后再试");
    return;
  }
  Json data = Json::object();
  data["deviceuid"] = deviceUid;
  packet = successPacket(std::move(data));
}

}  // namespace tavemo::server
