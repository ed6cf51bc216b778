#include "DeviceFixture.h"

namespace Watchpost::IS::testing {

void DeviceFixture::SetUp() {
  SimulatorFixture::SetUp();
  GetDevice().Update([](devicesim::DeviceState& state) {
    state.users.push_back({kUser, kPassword, "Alice Able", "staff"});
  });
  // The shell installs the time-outs before any request.
  Config config;
  for (std::size_t record = 0; record < Config::kRecordCount; ++record)
    config[static_cast<Config::Record>(record)] = kTimeout;
  SetConfig(config);
}

MonitoredEntry::MFP DeviceFixture::Device(bool ssl) const {
  return MonitoredEntry::MFP(u"printer", u"127.0.0.1", HttpPort(), HttpsPort(), ssl);
}

MonitoredEntry::User DeviceFixture::EntryUser(const std::u16string& password) {
  return MonitoredEntry::User(u"Alice", u"alice", MonitoredEntry::Password(password));
}

std::vector<devicesim::LoggedRequest> DeviceFixture::Requests(const std::string& path, std::size_t count) {
  auto requests = Log().ForPath(path);
  EXPECT_EQ(requests.size(), count) << path;
  return requests;
}

std::string ThrownClass(const std::function<void()>& call) {
  try {
    call();
    return "none";
  } catch (const MachineBusy&) {
    return "MachineBusy";
  } catch (const InvalidMode&) {
    return "InvalidMode";
  } catch (const AuthenticateFailure&) {
    return "AuthenticateFailure";
  } catch (const MissingRSSFeed&) {
    return "MissingRSSFeed";
  } catch (const ListenPortUnreachable&) {
    return "ListenPortUnreachable";
  } catch (const MissingEntry&) {
    return "MissingEntry";
  } catch (const MissingUser&) {
    return "MissingUser";
  } catch (const InvalidRSSFeed&) {
    return "InvalidRSSFeed";
  } catch (const InvalidResponse&) {
    return "IS::InvalidResponse";
  } catch (const Watchpost::HTTP::InvalidContentType&) {
    return "InvalidContentType";
  } catch (const Watchpost::HTTP::InvalidResponse&) {
    return "HTTP::InvalidResponse";
  } catch (const Watchpost::HTTP::NoAuthority&) {
    return "NoAuthority";
  } catch (const Watchpost::HTTP::ServerError&) {
    return "ServerError";
  } catch (const Watchpost::HTTP::OpenFailure&) {
    return "OpenFailure";
  } catch (const Watchpost::HTTP::Error&) {
    return "HTTP::Error";
  } catch (...) {
    return "other";
  }
}

}  // namespace Watchpost::IS::testing
