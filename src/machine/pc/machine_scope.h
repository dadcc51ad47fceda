// Which virtual PC the functions of machine.h reach.
#pragma once

class VirtualPc;

// Makes `pc` the machine behind the functions of machine.h for as long as
// the scope lives.
class MachineScope {
 public:
  explicit MachineScope(VirtualPc& pc);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  VirtualPc* previous_;
};
