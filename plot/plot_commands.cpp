#include "plot/plot_commands.h"

#include "plot/measured_points.h"
#include "plot/plot_file.h"
