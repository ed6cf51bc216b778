#pragma once

// A GoogleTest fixture that runs the device simulator in-process on ephemeral loopback ports for
// each test and stops it afterwards.
//
//   class MyTest : public devicesim::testing::SimulatorFixture {};
//   TEST_F(MyTest, Answers) { ... Send({.url = HttpUrl("/cgi-bin/X.cgi"), ...}) ... Log() ... }
//
// Override Configure to add routes or state before the simulator starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "devicesim/simulator.h"

namespace devicesim::testing {

class SimulatorFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options of the simulator the next SetUp starts; the defaults listen on 127.0.0.1.
  virtual SimulatorOptions Options() const { return {}; }
  // Called between construction and Start.
  virtual void Configure(Simulator&) {}

  Simulator& Sim() { return *simulator_; }
  Device& GetDevice() { return simulator_->GetDevice(); }
  FaultTable& Faults() { return simulator_->Faults(); }
  RequestLog& Log() { return simulator_->Log(); }
  std::uint16_t HttpPort() const { return simulator_->HttpPort(); }
  std::uint16_t HttpsPort() const { return simulator_->HttpsPort(); }

  std::string HttpUrl(const std::string& path) const;
  std::string HttpsUrl(const std::string& path) const;
  // The simulator's certificate written as a PEM file in the test's platform root, for pinning.
  std::filesystem::path CertificateFile();

 private:
  std::unique_ptr<Simulator> simulator_;
  std::filesystem::path certificateFile_;
};

}  // namespace devicesim::testing
