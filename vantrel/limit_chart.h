// What a chart of a side's limit curve shows, for the catalogue sheet and a
// unit's test report alike: the curve sampled through the program's own
// evaluation, at airflows spread evenly on the log scale with every anchor
// among them; the ends of both logarithmic axes, at labelled tics and far
// enough beyond what is drawn that a mark at its edge stays inside the
// frame; the accepted readings as a band, the accepted static inlet
// pressures over the accepted airflows only; and the largest pressure that
// an accepted reading is judged at. A chart is worked out with IEEE
// arithmetic and the program's correctly rounded logarithm and exponential
// alone, so that every build draws the same chart to the bit.
//
// Assumptions: the side's anchors and ranges are positive and its
// pressures rise (what the catalogue's checks hold); a chart of another
// side is the caller's to refuse first.
#ifndef VANTREL_LIMIT_CHART_H
#define VANTREL_LIMIT_CHART_H

#include <cstddef>

#include "vantrel/catalogue.h"

// Airflows spread evenly on the log scale across the accepted range; every
// anchor airflow is sampled besides these.
constexpr std::size_t CHART_SPREAD_SAMPLES = 200;
constexpr std::size_t CHART_SAMPLES_MAX = CHART_SPREAD_SAMPLES + 255;  // 255 anchors at most

// The limit as the program evaluates it at one airflow.
struct chart_sample_t {
  double airflow;  // LB/MIN
  double limit;    // in the side's pressure unit
};

// A range of an axis, or of what a band covers.
struct chart_range_t {
  double low, high;
};

// The frame a chart is drawn in, in points, and the radius of its largest
// mark (with its line), which the axes keep inside the frame.
struct chart_frame_t {
  double width, height, mark;
};

struct limit_chart_t {
  chart_sample_t samples[CHART_SAMPLES_MAX];  // in ascending airflow
  std::size_t sample_count;
  chart_range_t airflow_axis, pressure_axis;  // from labelled tic to labelled tic
  chart_range_t accepted_airflow;             // the band's airflows: the accepted ones
  chart_range_t accepted_pressure;            // its pressures, within the pressure axis
  double largest_judged;                      // in the side's pressure unit
};

// The largest pressure that an accepted reading of the side is judged at,
// in the side's unit: the accepted maximum static inlet pressure, or on a
// side with density correction the corrected pressure of the accepted
// maximum static inlet and barometric pressures at the accepted minimum air
// temperature.
double chart_largest_judged(const air_passage_data_t& side);

// The side's chart in the frame; its axes reach also each of the points
// (airflow, pressure) given, such as a unit's tests (a point that is not
// positive has no place on them, and is left to the drawing to put at the
// frame's edge).
void limit_chart_of(const air_passage_data_t& side, const chart_frame_t& frame,
                    const chart_sample_t* also, std::size_t also_count, limit_chart_t* chart);

// Where the value stands along the axis on its log scale: 0 at its low end,
// 1 at its high end.
double chart_place(const chart_range_t& axis, double value);

// A tic of an axis: 1, 2, 3 and 5 of every decade labelled (so that a range
// shorter than a decade still has labels at both ends), the other steps as
// minor tics for the grid; the decades themselves drawn heavier.
struct chart_tic_t {
  double value;
  bool labelled, decade;
};
constexpr std::size_t CHART_TICS_MAX = std::size_t{9} * 40;  // nine steps a decade, forty decades

// The axis's tics in ascending order; how many.
std::size_t chart_tics(const chart_range_t& axis, chart_tic_t (&tics)[CHART_TICS_MAX]);

#endif  // VANTREL_LIMIT_CHART_H
