import{a,b,c}from"./chunk-YFFQPFNT.js";import"./chunk-NXA5UK7V.js";export{b as yaml,c as yamlFrontmatter,a as yamlLanguage};
