import{a,b,c,d}from"./chunk-7UFZOLUE.js";import"./chunk-PVQVKISU.js";import"./chunk-C6W3B5I2.js";export{d as css,b as cssCompletionSource,c as cssLanguage,a as defineCSSCompletionSource};
