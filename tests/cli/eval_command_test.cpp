// merak eval, info and export as scripts use them: the files, the documents, the exit status and
// the failures on standard error.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "processing/fft_spectrum.h"
#include "task/task_files.h"

namespace merak::testing {
namespace {

using EvalCommand = CliTest;

// Runs the merak binary on small tasks and checks what a calling script gets from it: exit status
// 0 for success, 1 when a task fails and 2 for bad usage, besides the documents and the messages
// on standard error. The tests first write their task files into dir_, some by changing the global
// task and saving it again, and the binary then reads those files in a process of its own. JSON
// results are read back by Python snippets whose printed text is compared, so a failed assert in a
// snippet shows up as missing lines.
TEST_F(EvalCommand, OneDocumentPerTaskAndAnalysisNamedAfterTheTask) {
  writeTask({.name = "T1", .channels = 2, .samples = 5000});
  writeTask({.name = "T2", .channels = 1, .samples = 3000, .seed = 2});
  // The second name in another case: found as the program's own lookup finds it.
  ProcessResult r = merak("eval --out res --what statistics,spectrum,rainflow,fatigue T1.CFG t2.cfg");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(filesIn("res"), (std::vector<std::string>{"T1.fatigue.json", "T1.rainflow.json", "T1.spectrum.json",
                                                      "T1.statistics.json", "T2.fatigue.json", "T2.rainflow.json",
                                                      "T2.spectrum.json", "T2.statistics.json"}));
  const std::string check = python(R"(
import json, glob
for path in sorted(glob.glob('res/*.json')):
    text = open(path).read()
    assert text.count('\n') == 1, path
    d = json.loads(text)
    name, analysis = path[4:].split('.')[:2]
    assert d['schema'] == 'merak-eval' and d['version'] == 1 and d['analysis'] == analysis, path
    assert d['convention'].startswith({'statistics': 'population moments', 'spectrum': 'line k at',
                                       'rainflow': 'three-point rule', 'fatigue': ''}[analysis]), path
    assert d['task']['name'] == name and d['task']['file'].endswith(name + '.CFG'), path
    for c in d['channels']:
        assert 'error' not in c, (path, c['error'])
        assert c['unit'] == 'MPa' and c['name'] == 'tah %d' % c['channel']
        if analysis == 'statistics':
            assert all(isinstance(c[k], (int, float)) for k in ['mean', 'rms', 'std', 'skewness', 'kurtosis', 'min', 'max'])
            assert c['min'] <= c['mean'] <= c['max'] and abs(c['rms']**2 - c['std']**2 - c['mean']**2) < 1e-6 * c['rms']**2
        if analysis == 'spectrum':
            assert len(c['lines']) == c['segment_length'] // 2 and c['segment_count'] >= 1
            assert c['lines'][1][0] == c['sample_rate'] / c['segment_length']
        if analysis == 'rainflow':
            assert c['cycle_count'] == sum(n for _, _, n in c['mean_amplitude_counts']) > 0
        if analysis == 'fatigue':
            pm = c['hypotheses'][0]
            assert pm['hypothesis'] == 'palmgren_miner' and pm['damage'] > 0
            assert abs(pm['life'] * pm['damage'] - c['duration']) < 1e-9 * c['duration']
    print(name, analysis, len(d['channels']))
)");
  EXPECT_EQ(check,
            "T1 fatigue 2\nT1 rainflow 2\nT1 spectrum 2\nT1 statistics 2\n"
            "T2 fatigue 1\nT2 rainflow 1\nT2 spectrum 1\nT2 statistics 1\n");
  // Without --out the same documents come on standard output, by task and in the order asked.
  r = merak("eval --what statistics,spectrum T1 T2");
  ASSERT_EQ(r.status, 0) << r.err;
  // The files of the first run serve as the expected text, so both ways of output must agree byte
  // for byte. Statistics comes before spectrum here, the reverse of the order by file name, which
  // shows that the order of --what counts. EXPECT_TRUE keeps whole documents out of a failure
  // message.
  EXPECT_TRUE(r.out == fileText(dir_ + "res/T1.statistics.json") + fileText(dir_ + "res/T1.spectrum.json") +
                           fileText(dir_ + "res/T2.statistics.json") + fileText(dir_ + "res/T2.spectrum.json"));
}

TEST_F(EvalCommand, ADamagedTaskAmongGoodOnesFailsAloneWithOneLineEach) {
  writeTask({.name = "GOOD1", .samples = 2000});
  writeTask({.name = "CUT", .samples = 2000});
  // The data file holds 2 bytes per sample, so the 2000 samples of the one channel take 4000
  // bytes. Cut to 1000 bytes it keeps 500 of them, while CUT.CFG still promises 2000.
  std::filesystem::resize_file(dir_ + "CUT.DAT", 1000);
  std::ofstream(dir_ + "JUNK.CFG") << "this is no task\r\n";
  writeTask({.name = "NODATA", .samples = 2000});
  // The .CFG stays in place, so the task is found and the failure comes from its data file.
  // NONE.CFG below is the other case, where the task file itself does not exist.
  std::filesystem::remove(dir_ + "NODATA.DAT");
  writeTask({.name = "GOOD2", .samples = 2000, .seed = 5});
  // Too large for a sample memory of 1 MiB: the menus would go on with the part that fits.
  writeTask({.name = "BIG", .samples = 600000});
  // 1 MiB is 1048576 bytes or 524288 samples of 2 bytes, fewer than the 600000 of BIG. The same
  // pool easily holds the 2000 samples of the good tasks. GOOD2 stands last, so its files prove
  // that the run goes on after all five failures.
  ProcessResult r =
      merak("eval --pool-mib 1 --out res --what statistics,rainflow GOOD1 CUT.CFG JUNK.CFG NONE.CFG BIG NODATA GOOD2");
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> errors = lines(r.err);
  // Seven tasks are given and five of them fail. The count is an ASSERT because the lines below
  // index errors[0] to errors[4], which follow the order of the arguments.
  ASSERT_EQ(errors.size(), 5u) << r.err;
  // rfind with position 0 can match at the start of the string alone, so the comparison with 0
  // means "begins with". The name in a message is the argument as typed: CUT.CFG with its
  // extension, BIG without one.
  EXPECT_EQ(errors[0].rfind("merak eval: CUT.CFG: the file ends early (damaged or cut)", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("merak eval: JUNK.CFG: ", 0), 0u) << errors[1];
  EXPECT_EQ(errors[2], "merak eval: NONE.CFG: no such task file");
  EXPECT_EQ(errors[3], "merak eval: BIG: the sample memory holds only 524288 of the 600000 samples per channel "
                       "(give a larger --pool-mib)");
  EXPECT_EQ(errors[4], "merak eval: NODATA: the data file NODATA.DAT is missing");
  EXPECT_EQ(filesIn("res"), (std::vector<std::string>{"GOOD1.rainflow.json", "GOOD1.statistics.json",
                                                      "GOOD2.rainflow.json", "GOOD2.statistics.json"}));
  // Four files of one channel each add up to 4. json.load also fails on a document that was
  // written in part.
  EXPECT_EQ(python("import json,glob\nprint(sum(len(json.load(open(p))['channels']) for p in glob.glob('res/*')))\n"),
            "4\n");
}

TEST_F(EvalCommand, BadUsageExitsWithTwoAndSaysWhy) {
  writeTask({.name = "T1", .samples = 2000});
  // A part of the message is enough for a match, so the wording around it may change. The values
  // lie just outside what the option takes or contradict each other: 5 levels where 10 is the
  // least, a block 9:3 that runs backwards, or csv, which takes one analysis, without a --what to
  // choose it.
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"eval --frobnicate T1", "unknown option '--frobnicate'"},
      {"eval --what spectra T1", "unknown analysis 'spectra'"},
      {"eval --format xml T1", "--format needs json or csv"},
      {"eval --segment-length 300 T1", "--segment-length needs 256"},
      {"eval --window gauss T1", "--window needs one of"},
      {"eval --grid 5:0:1 T1", "--grid LEVELS needs a whole number from 10 to 128"},
      {"eval --block 9:3 T1", "TO lies before FROM"},
      {"eval --channel 0 T1", "--channel needs a whole number from 1"},
      {"eval --averaging maybe T1", "--averaging needs on or off"},
      {"eval --format csv T1", "takes one analysis"},
      {"eval --out", "needs a value"},
      {"eval", "no TASK given"},
      {"export T1", "--format needs csv, wav, dat or asc"},
      {"export --format dat --channel 1 --out x T1", "leave out --channel"},
      {"info --what spectrum T1", "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ProcessResult r = merak(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help' for more information"), std::string::npos) << r.err;
    // Usage messages go to standard error. A script that pipes the documents on gets an empty
    // stream with status 2, not text it would try to parse.
    EXPECT_EQ(r.out, "");
  }
  for (const char* command : {"eval", "export", "info", "plot"}) {
    ProcessResult r = merak(std::string(command) + " --help");
    // Help that was asked for is a success: status 0 and the text on standard output, unlike the
    // usage errors above.
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_EQ(r.out.rfind(std::string("Usage: merak ") + command, 0), 0u) << r.out;
  }
}

TEST_F(EvalCommand, TheTasksOwnSettingsHoldUnlessAnOptionOverridesThem) {
  writeTask({.name = "T1", .samples = 5000});
  // Stored with the task: N = 512, the Hamming window, 5 subintervals, a user grid of 40 levels.
  spectrumSettings.segmentLengthChoice = 3;
  task.spectrumWindow = 3;
  task.stationarityDivisions = 5;
  // The channel table is used from index 1, so this is the channel the report calls 1. The
  // expected level width follows from these three values: (600 - (-600)) / 40 = 30.
  task.channelTable[1].rainflowLevelCount = 40;
  task.channelTable[1].rainflowLowLevel = -600;
  task.channelTable[1].rainflowHighLevel = 600;
  int error = 0;
  // This second save replaces the T1 files that writeTask made. It works because writeTask leaves
  // its task in memory, with the samples, so the changed settings go out together with the same
  // signal.
  saveTaskComplete(dir_ + "T1", -1, error);
  ASSERT_EQ(error, 0);
  // spectrumSettings is a global of the test process and would otherwise keep N = 512 for later
  // tests. The file is already written, so this reset does not reach the stored task.
  initSpectrumSettings();
  // The expected numbers follow from the 5000 samples. Segments of 512 fit 9 times and segments of
  // 1024 fit 4 times, 4096 is the largest power of two within 5000, and 5 subintervals take 1000
  // samples each. Block ends are inclusive, so 100:199 is 100 samples, and an end past the data is
  // drawn back to 4999. The signal stays within about 450 MPa either side of zero, so no cycle
  // reaches a range of 1000 and the count is 0. 50 bars make 51 classes.
  struct Case {
    const char* options;
    const char* holds;  // about the first channel c of the one document
  } cases[] = {
      {"--what spectrum", "c['segment_length'] == 512 and c['window'] == 'hamming' and c['segment_count'] == 9"},
      {"--what spectrum --segment-length 256 --window hanning",
       "c['segment_length'] == 256 and c['window'] == 'hanning'"},
      {"--what spectrum --averaging off", "c['segment_count'] == 1 and not c['averaged']"},
      {"--what spectrum --segment-length 1024 --segment-step 1024", "c['segment_count'] == 4"},
      {"--what spectrum --segment-length auto", "c['segment_length'] == 4096"},
      {"--what stationarity", "len(c['intervals']) == 5 and c['interval_length'] == 1000"},
      {"--what stationarity --divisions 4", "len(c['intervals']) == 4"},
      {"--what rainflow", "c['grid'] == {'levels': 40, 'low': -600, 'high': 600, 'level_width': 30}"},
      {"--what rainflow --grid auto", "c['grid']['levels'] == 128"},
      {"--what rainflow --grid 20:-500:500", "c['grid']['levels'] == 20 and c['grid']['level_width'] == 50"},
      {"--what rainflow --ignored-range 1000", "c['cycle_count'] == 0"},
      {"--what histogram --bars 50", "len(c['classes']) == 51 and c['bars'] == 50"},
      {"--what statistics --block 100:199", "c['from'] == 100 and c['to'] == 199 and c['sample_count'] == 100"},
      {"--what statistics --block 4990:99999", "c['to'] == 4999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ProcessResult r = merak(std::string("eval ") + c.options + " T1");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(dir_ + "doc.json") << r.out;
    // The holds text becomes the argument of a Python print. In Python "and" returns its last
    // operand, so a new case must end in a comparison or a "not" to print True instead of a number
    // or a list.
    EXPECT_EQ(python(std::string("import json\nc = json.load(open('doc.json'))['channels'][0]\nprint(") + c.holds +
                     ")\n"),
              "True\n");
  }
}

TEST_F(EvalCommand, AnAnalysisAskedForByNameThatTheBlockDoesNotAllowFailsTheTask) {
  writeTask({.name = "T1", .channels = 2, .samples = 2000});
  // Block 0:10 includes both ends and has 11 samples, below the 26 that rainflow needs. The
  // document is still written with the error in it, so a script has the reason in both streams.
  // The one message names channel 1, although channel 2 is too short as well.
  ProcessResult r = merak("eval --what rainflow --block 0:10 T1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "merak eval: T1: rainflow of channel 1: the block holds fewer than 26 samples\n");
  EXPECT_NE(r.out.find("\"error\":\"the block holds fewer than 26 samples\""), std::string::npos);
  // Among all analyses it is only left out, with its reason in the document.
  r = merak("eval --block 0:10 --channel 2 T1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"analysis\":\"statistics\""), std::string::npos);
  EXPECT_NE(r.out.find("\"error\":\"the block holds fewer than 21 samples\""), std::string::npos);
  // The channel number can be checked against the task only once the task is read, so this is a
  // failed task with status 1. --channel 0 is wrong for any task and gives 2.
  r = merak("eval --channel 3 T1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "merak eval: T1: no channel 3 (the task has 2)\n");
  // The last sample is 1999, so nothing of this block lies in the data. That is an error, while a
  // block that starts inside the data and ends beyond it is shortened.
  r = merak("eval --block 2000:2100 T1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "merak eval: T1: the block starts after the last sample (1999)\n");
}

TEST_F(EvalCommand, SummaryHasOneRowPerTaskAndChannelWithTheResults) {
  writeTask({.name = "A", .channels = 2, .samples = 3000});
  writeTask({.name = "B", .channels = 1, .samples = 3000, .seed = 3});
  ProcessResult r = merak("eval --out res --summary sum.csv A B");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(fileText(dir_ + "sum.csv"));
  // One heading row, two rows for the channels of A and one for B make 4. The statistics table
  // below has the same order, so row i of both tables is the same channel.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "task,file,channel,name,unit,sample_rate,sample_count,mean,rms,std,skewness,kurtosis,min,max,"
            "peak_frequency,peak_value,cycle_count,damage,life");
  // The same numbers as the analyses' own tables.
  r = merak("eval --format csv --what statistics A B");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> stats = lines(r.out);
  ASSERT_EQ(stats.size(), 4u);
  const std::vector<std::string> statsHeader = fields(stats[0]), summaryHeader = fields(rows[0]);
  // Looks columns up by name, so the two tables may place them differently. A missing key gives
  // header.size(), one past the last column, which the ASSERT_LT below stops for the statistics
  // table.
  auto column = [](const std::vector<std::string>& header, const char* key) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), key) - header.begin());
  };
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> row = fields(rows[i]), st = fields(stats[i]);
    ASSERT_EQ(row.size(), summaryHeader.size()) << rows[i];
    EXPECT_EQ(row[0], st[0]);
    // The summary has a file column between task and channel, so its channel is field 2 against
    // field 1 in the statistics table.
    EXPECT_EQ(row[2], st[1]);
    for (const char* key : {"mean", "rms", "std", "skewness", "kurtosis", "min", "max"}) {
      ASSERT_LT(column(statsHeader, key), st.size()) << key;
      // The fields are compared as text, so both tables must print a value with the same digits.
      EXPECT_EQ(row[column(summaryHeader, key)], st[column(statsHeader, key)]) << key;
    }
  }
  // Reads the documents that the first run left in res next to its summary. Channels are numbered
  // from 1 and the list from 0, hence the -1. The damage must be equal without a tolerance, so the
  // text in sum.csv has to read back as the same double as the JSON number, and it is the damage
  // of the first hypothesis.
  const std::string check = python(R"(
import csv, json
for row in list(csv.DictReader(open('sum.csv'))):
    rf = json.load(open('res/%s.rainflow.json' % row['task']))['channels'][int(row['channel']) - 1]
    fat = json.load(open('res/%s.fatigue.json' % row['task']))['channels'][int(row['channel']) - 1]
    assert int(row['cycle_count']) == rf['cycle_count']
    assert float(row['damage']) == fat['hypotheses'][0]['damage']
    print(row['task'], row['channel'], row['name'])
)");
  EXPECT_EQ(check, "A 1 tah 1\nA 2 tah 2\nB 1 tah 1\n");
}

TEST_F(EvalCommand, InfoShowsTheTaskAndExportWritesItsSamples) {
  writeTask({.name = "T1", .channels = 2, .samples = 1000, .rate = 250});
  // Task texts are the screen's code page: the degree sign is byte F8.
  task.channelTable[1].unit = "\xF8" "C";
  int error = 0;
  saveTaskComplete(dir_ + "T1", -1, error);
  ASSERT_EQ(error, 0);
  // 1000 samples at 250 Hz last 4 seconds, the duration expected below.
  ProcessResult r = merak("info --format json T1");
  ASSERT_EQ(r.status, 0) << r.err;
  std::ofstream(dir_ + "info.json") << r.out;
  EXPECT_EQ(python(R"(
import json
d = json.load(open('info.json'))
t = d['task']
print(d['schema'], d['version'], t['name'], t['sample_rate'], t['sample_count'], t['duration'], t['channel_count'])
print([(c['channel'], c['name'], c['unit'], c['sensitivity']) for c in d['channels']])
)"),
            "merak-info 1 T1 250 1000 4 2\n[(1, 'tah 1', '\u00b0C', 0.2), (2, 'tah 2', 'MPa', 0.2)]\n");
  r = merak("info T1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("rate:     250 Hz\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2  tah 2  [MPa]  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  1  tah 1  [\u00b0C]  "), std::string::npos) << r.out;
  r = merak("eval --what statistics --format csv T1");
  EXPECT_NE(r.out.find("T1,1,tah 1,\u00b0C,"), std::string::npos) << r.out;

  // The data file export is the task's own data file, whole or cut to the block.
  r = merak("export --format dat --out ex T1");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dat = fileText(dir_ + "T1.DAT");
  EXPECT_EQ(fileText(dir_ + "ex/T1.dat"), dat);
  r = merak("export --format dat --block 100:199 --out ex T1");
  ASSERT_EQ(r.status, 0) << r.err;
  // Channels lie one after another with 2 bytes per sample. Samples 100 to 199 are 200 bytes from
  // byte 200 on, and channel 2 starts at byte 2000. The export goes to the same name as the whole
  // one before it, so the longer file must be replaced completely.
  EXPECT_EQ(fileText(dir_ + "ex/T1.dat"), dat.substr(200, 200) + dat.substr(2000 + 200, 200));
  // ASCII: physical values, one line per sample time.
  r = merak("export --format asc --channel 2,1 --block 10:12 T1");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Reads one stored level, low byte first. For channel 2 and i = 0 the index is 2 * (1000 + 10)
    // = 2020, with the high byte at 2021. The casts to uint8_t matter where char is signed: a low
    // byte of 0x80 or more would otherwise spread its sign over the high byte.
    auto level = [&](int ch) {
      return static_cast<int16_t>(static_cast<uint8_t>(dat[static_cast<std::size_t>(2 * (1000 * (ch - 1) + 10 + i))]) |
                                  static_cast<uint8_t>(dat[static_cast<std::size_t>(2 * (1000 * (ch - 1) + 10 + i) + 1)]) << 8);
    };
    std::istringstream in(rows[static_cast<std::size_t>(i)]);
    double a = 0, b = 0;
    in >> a >> b;
    // The columns follow the order given to --channel, so with 2,1 the first number belongs to
    // channel 2.
    EXPECT_DOUBLE_EQ(a, level(2) * 0.2);
    EXPECT_DOUBLE_EQ(b, level(1) * 0.2);
  }
}

}  // namespace
}  // namespace merak::testing
