#pragma once
// OstrelCore: the umbrella header; includes every public header of the module.
