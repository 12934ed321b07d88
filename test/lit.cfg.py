# -*- Python -*-

import os
import shutil

import lit.formats
from lit.llvm import llvm_config

config.name = "ORVANESSP"
config.test_format = lit.formats.ShTest(not llvm_config.use_lit_shell)
config.suffixes = [".mlir", ".ll"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.ssp_obj_root, "test")
config.excludes = ["CMakeLists.txt", "lit.cfg.py", "lit.site.cfg.py", "Inputs"]

llvm_config.use_default_substitutions()
llvm_config.with_environment("PATH", config.llvm_tools_dir, append_path=True)

# The packaged mlir-opt loads the library as a dialect plugin.
config.substitutions.append(("%mlir_opt", config.mlir_opt))
config.substitutions.append(
    ("%ssp_plugin", os.path.join(config.ssp_lib_dir, "libORVANESSP.so")))
# The scheduling passes load into it as a pass plugin.
config.substitutions.append(
    ("%ssp_pass_plugin",
     os.path.join(config.ssp_lib_dir, "libORVANESSPScheduling.so")))
config.substitutions.append(("%examples", os.path.join(config.ssp_src_root, "examples")))

llvm_config.add_tool_substitutions(["ssp-opt", "ssp-translate"],
                                   [config.ssp_tools_dir])

# Graphviz, to check that the DOT export is valid for dot.
if shutil.which("dot"):
    config.available_features.add("dot")

# clang-22, to produce the LLVM IR of the C kernels at test time.
if shutil.which("clang-22", path=config.llvm_tools_dir + os.pathsep +
                os.environ.get("PATH", "")):
    config.available_features.add("clang-22")
