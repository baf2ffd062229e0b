#include "internal/input/input.h"

#include "internal/input/input_desktop.h"
#include "internal/input/layer_choice.h"

namespace tarnwick::input {

std::shared_ptr<Controller> NewController() {
  return newController(ChooseEventLayer());
}

}  // namespace tarnwick::input
