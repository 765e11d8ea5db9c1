import{a,b,c}from"./chunk-W7B2WLJZ.js";import"./chunk-PVQVKISU.js";import"./chunk-C6W3B5I2.js";export{b as yaml,c as yamlFrontmatter,a as yamlLanguage};
